// A child program for the process tests.
//   record FILE ARGS...   writes its show state, working directory and arguments to FILE, one per
//                         line, and ends
//   browse FILE MS ARGS...  records as "record" does, then sleeps MS (a browser showing a page)
//   sleep MS              sleeps, then ends
//   parent FILE MS        starts "sleep MS" as its own child, writes that child's id to FILE, sleeps
//   stopstep MAKE WAIT DONE  makes MAKE.ready; on SIGTERM makes the file MAKE, waits until WAIT
//                         exists, makes DONE and ends: two that wait for each other end only when
//                         both are asked at once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void record(const char* file, int argc, char* argv[], int firstArgument) {
    std::ofstream out(file);
    const char* state = std::getenv("VANTREL_SHOW_STATE");
    out << (state ? state : "(none)") << '\n';
    char cwd[4096] = {};
    out << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
    for (int i = firstArgument; i < argc; ++i) {
        out << argv[i] << '\n';
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::strcmp(argv[1], "record") == 0) {
        record(argv[2], argc, argv, 3);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "browse") == 0) {
        record(argv[2], argc, argv, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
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
    if (argc >= 5 && std::strcmp(argv[1], "stopstep") == 0) {
        sigset_t terminate;
        sigemptyset(&terminate);
        sigaddset(&terminate, SIGTERM);
        sigprocmask(SIG_BLOCK, &terminate, nullptr);
        std::ofstream(std::string(argv[2]) + ".ready").put('\n');
        int received = 0;
        sigwait(&terminate, &received);
        std::ofstream(argv[2]).put('\n');
        struct stat info {};
        while (stat(argv[3], &info) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ofstream(argv[4]).put('\n');
        return 0;
    }
    return 2;
}
