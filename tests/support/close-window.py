#!/usr/bin/python3
"""Asks the top-level windows of a process to close, as a window manager's close button does.

usage: close-window.py PID
Exits 0 when at least one window of that process was asked, 1 otherwise.
"""
import sys

from Xlib import X, display, protocol


def windows_of(root, pid, net_wm_pid):
    found = []
    for window in root.query_tree().children:
        prop = window.get_full_property(net_wm_pid, X.AnyPropertyType)
        if prop and prop.value and prop.value[0] == pid:
            attrs = window.get_attributes()
            if attrs.map_state == X.IsViewable:
                found.append(window)
    return found


def main():
    pid = int(sys.argv[1])
    d = display.Display()
    root = d.screen().root
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    targets = windows_of(root, pid, d.intern_atom("_NET_WM_PID"))
    for window in targets:
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
    d.flush()
    return 0 if targets else 1


if __name__ == "__main__":
    sys.exit(main())
