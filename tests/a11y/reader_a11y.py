#!/usr/bin/python3
"""What a screen reader finds in the reader window, read through AT-SPI.

usage: reader_a11y.py LUMORA_PROGRAM
Starts the program on a three-page document (on a fresh APPDATA), walks its
accessibility tree and checks names, the first focus and Tab order. Needs a
display and a session bus (the test command runs it under
dbus-run-session and xvfb-run); exits 77 (skipped) without them.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TOOL_BUTTONS = [
    "Previous (Alt+P)", "Next (Alt+N)", "Ridu Lumora (Alt+B)", "Rare Deduzur (Alt+D)",
    "Translate (Alt+T)", "Jump (Alt+J)", "Go to Line (Alt+G)", "OCR (Alt+Shift+R)",
    "RivuZozed (Alt+W)", "Interactive Elements (Alt+I)", "Library (Alt+L)",
    "DuviVovuv (Ctrl+Shift+W)", "Decrease Font Size (Ctrl+Minus)",
    "Increase Font Size (Ctrl+Plus)",
]
TAB_KEYSYM = 0xFF09

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def role(node):
    try:
        return node.getRole()
    except Exception:
        return None


def focused(app):
    for node in walk(app):
        try:
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
        except Exception:
            pass
    return None


def find_app(pid, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    for node in walk(app):
                        if role(node) == pyatspi.ROLE_FRAME and node.name.startswith(
                                "Lumora Reader - "):
                            return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("No display or session bus: skipped (run under dbus-run-session and xvfb-run).")
        return 77
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        print("at-spi2-core is not installed: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="lumora_a11y_")
    doc = os.path.join(work, "three.txt")
    with open(doc, "w", encoding="utf-8") as f:
        f.write("First page.\n===LUMORA_IMAGE_PAGE===\nSecond page.\n"
                "===LUMORA_IMAGE_PAGE===\nThird page.")
    # A socket nobody serves: announcements fall back to the console
    # instead of spawning a speech server that outlives the test.
    env = dict(os.environ, APPDATA=work, HOME=work, GTK_A11Y="atspi",
               SPEECHD_ADDRESS="unix_socket:" + os.path.join(work, "no-speechd.sock"))
    env.pop("NO_AT_BRIDGE", None)
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    program = subprocess.Popen([os.path.abspath(sys.argv[1]), doc], env=env, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = find_app(program.pid)
        if app is None:
            print("FAIL: the reader window never appeared in the accessibility tree")
            return 1
        time.sleep(0.5)
        nodes = list(walk(app))
        buttons = [n for n in nodes if role(n) == pyatspi.ROLE_PUSH_BUTTON]
        names = [b.name for b in buttons]
        for b in buttons:
            check(b.name.strip() != "", "a push button without a name")
        for text in TOOL_BUTTONS:
            check(text in names, f"no push button named {text!r} (found {names})")
        check("Search Button" in names, "no push button named 'Search Button'")
        for n in nodes:
            if role(n) in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_LIST):
                check(n.name.strip() != "", f"a {n.getRoleName()} without a name")
        texts = [n for n in nodes if role(n) == pyatspi.ROLE_TEXT]
        check(any(t.name == "Document Content Area" for t in texts),
              f"no text named 'Document Content Area' (texts: {[t.name for t in texts]})")

        first = focused(app)
        check(first is not None and first.name == "Document Content Area",
              f"focus starts on {first.name if first else None!r}, not the text area")

        reached = set()
        for _ in range(40):
            pyatspi.Registry.generateKeyboardEvent(TAB_KEYSYM, None, pyatspi.KEY_SYM)
            time.sleep(0.15)
            node = focused(app)
            if node is not None:
                reached.add(node.name)
                check(node.name.strip() != "",
                      f"Tab reached a {node.getRoleName()} without a name"
                      f" (children {[c.getRoleName() + ':' + c.name for c in walk(node)][:6]})")
        # On the first page Previous is disabled, so Tab passes it by.
        previous = [b for b in buttons if b.name == "Previous (Alt+P)"]
        check(previous and not previous[0].getState().contains(pyatspi.STATE_SENSITIVE),
              "Previous is not disabled on the first page")
        wanted = TOOL_BUTTONS[1:] + ["Search Button", "File: three.txt | Page 1 of 3"]
        missing = [t for t in wanted if t not in reached]
        check(not missing, f"Tab never reached {missing} (reached {sorted(reached)})")
    finally:
        program.terminate()
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            program.kill()
        launcher.terminate()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    print("reader accessibility: all checks passed")
    return 0


try:
    import pyatspi
except ImportError:
    print("pyatspi is not installed: skipped")
    sys.exit(77)

if __name__ == "__main__":
    sys.exit(main())
