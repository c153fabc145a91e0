// A child program for the process tests.
//   record FILE ARGS...   writes its show state, working directory and arguments to FILE, one per
//                         line, and ends
//   sleep MS              sleeps, then ends
//   parent FILE MS        starts "sleep MS" as its own child, writes that child's id to FILE, sleeps
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::strcmp(argv[1], "record") == 0) {
        std::ofstream out(argv[2]);
        const char* state = std::getenv("VANTREL_SHOW_STATE");
        out << (state ? state : "(none)") << '\n';
        char cwd[4096] = {};
        out << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
        for (int i = 3; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "parent") == 0) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", argv[0], "sleep", argv[3], static_cast<char*>(nullptr));
            _exit(127);
        }
        {
            std::ofstream out(std::string(argv[2]) + ".tmp");
            out << child << '\n';
        }
        std::rename((std::string(argv[2]) + ".tmp").c_str(), argv[2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        return 0;
    }
    return 2;
}
