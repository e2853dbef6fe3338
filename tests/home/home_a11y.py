#!/usr/bin/python3
"""What a screen reader finds in the launcher and its settings dialog.

Starts the program without a file on a fresh store, walks its AT-SPI tree
and checks the names, the start focus and that relabelling a check box
reaches the screen reader as a name change and a state change.
Usage: home_a11y.py PATH_TO_LUMORA. Exits 77 (skipped) without a display,
a session bus or pyatspi.
"""
import os
import subprocess
import sys
import tempfile
import time

SKIP = 77

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print(f"pyatspi is not available ({error}): skipped")
    sys.exit(SKIP)

if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    print("needs a display and a session bus (dbus-run-session -- xvfb-run -a ...): skipped")
    sys.exit(SKIP)

TOOLS = ["Audio Transcribe", "ZaruRozur", "Lumora AI", "Lumora Reader", "Translator", "Video Describe"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def pump(seconds):
    """Runs the main loop so that AT-SPI events reach the listeners."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(find, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        pump(0.1)
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def nodes(root, role):
    return [n for n in walk(root) if n.getRole() == role]


def top_level(app, roles, name):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRole() in roles and child.name == name:
            return child
    return None


def main(program):
    events = []
    pyatspi.Registry.registerEventListener(
        events.append, "object:property-change:accessible-name", "object:state-changed:checked")
    with tempfile.TemporaryDirectory() as appdata:
        # A socket nobody serves: announcements fall back to the console
        # instead of spawning a speech server that outlives the test.
        env = dict(os.environ, APPDATA=appdata,
                   SPEECHD_ADDRESS="unix_socket:" + os.path.join(appdata, "no-speechd.sock"))
        proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL)
        try:
            run_checks(proc, events)
        finally:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    if failures:
        print(f"{len(failures)} accessibility failure(s)")
        return 1
    print("launcher and settings dialog: names, focus and check box changes reach AT-SPI")
    return 0


def run_checks(proc, events):
    app = wait_for(lambda: find_app(proc.pid))
    if app is None:
        check(False, "the program never appeared on the accessibility bus")
        return
    frame = wait_for(lambda: top_level(app, [pyatspi.ROLE_FRAME], "Lumora Home"))
    check(frame is not None, "no frame named 'Lumora Home'")
    if frame is None:
        return

    def tool_buttons():
        named = {b.name: b for b in nodes(frame, pyatspi.ROLE_PUSH_BUTTON)}
        return named if all(t in named for t in TOOLS + ["Settings"]) else None

    buttons = wait_for(tool_buttons)
    check(buttons is not None, "launcher push buttons: %s" %
          sorted(b.name for b in nodes(frame, pyatspi.ROLE_PUSH_BUTTON)))
    if buttons is None:
        return
    for b in nodes(frame, pyatspi.ROLE_PUSH_BUTTON):
        check(b.name.strip() != "", "a launcher push button without a name")
    first = buttons["Audio Transcribe"]
    check(wait_for(lambda: first.getState().contains(pyatspi.STATE_FOCUSED), 5) is not None,
          "the focus is not on 'Audio Transcribe' at start")

    buttons["Settings"].queryAction().doAction(0)
    # A wx dialog is a plain GTK window: AT-SPI may show it as a frame.
    dialog = wait_for(lambda: top_level(app, [pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME], "Settings"))
    check(dialog is not None, "the settings button opened no window named 'Settings'")
    if dialog is None:
        return
    # A fresh store: announcements and sounds on, no exit confirmation.
    want = {
        "Enabled Speaker Checkbox (click to disable)": True,
        "Enabled Sound Checkbox (click to disable)": True,
        "Disabled Confirm Before Exit Checkbox (click to enable)": False,
    }
    boxes = wait_for(lambda: {b.name: b for b in nodes(dialog, pyatspi.ROLE_CHECK_BOX)} or None)
    check(boxes is not None and sorted(boxes) == sorted(want), "check boxes: %s" % sorted(boxes or {}))
    if not boxes or "Enabled Speaker Checkbox (click to disable)" not in boxes:
        return
    for name, checked in want.items():
        if name in boxes:
            check(boxes[name].getState().contains(pyatspi.STATE_CHECKED) == checked,
                  f"'{name}' is not {'checked' if checked else 'unchecked'}")
    for box in nodes(dialog, pyatspi.ROLE_COMBO_BOX) + nodes(dialog, pyatspi.ROLE_SLIDER):
        check(box.name.strip() != "", f"a {box.getRoleName()} of the settings dialog without a name")

    speaker = boxes["Enabled Speaker Checkbox (click to disable)"]
    del events[:]
    speaker.queryAction().doAction(0)
    new_name = "Disabled Speaker Checkbox (click to enable)"

    def heard():
        renamed = [e for e in events if e.type == "object:property-change:accessible-name"
                   and e.source.getRole() == pyatspi.ROLE_CHECK_BOX and e.any_data == new_name]
        unchecked = [e for e in events if e.type.startswith("object:state-changed:checked")
                     and e.source.getRole() == pyatspi.ROLE_CHECK_BOX and e.detail1 == 0]
        return (renamed, unchecked) if renamed and unchecked else None

    got = wait_for(heard, 5)
    check(got is not None, "after the toggle AT-SPI got: %s" %
          [(e.type, e.any_data if "name" in e.type else e.detail1) for e in events])
    names = [b.name for b in nodes(dialog, pyatspi.ROLE_CHECK_BOX)]
    check(new_name in names, f"the tree does not show '{new_name}': {names}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
