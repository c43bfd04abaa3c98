#!/usr/bin/python3
"""Drives the real program as a screen reader user meets it.

The program runs on its own Xvfb display, with a private session bus, the
accessibility bus and its registry, and Qt's AT-SPI bridge switched on. Keys
go in through the X server as real key events; everything the test checks
(names, roles, focus, field texts, the status line) is read back through
AT-SPI, never from the program's own output.

Usage: accessibility_test.py PROGRAM
"""

import os
import sys
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import TITLE, AccessibleProgram, Failure, Session, role_name, wait_for, xdotool  # noqa: E402

EDITS = ["Month", "Week", "Day", "Days", "Map Rating"]
BUTTON = "Calculate"


SCENARIOS = []


def scenario(function):
    SCENARIOS.append(function)
    return function


@scenario
def controls_are_named_after_their_labels(app):
    at = app.at
    controls = sorted((node.getRoleName(), node.name) for _, node in app.nodes
                      if node.getRole() in (at.ROLE_TEXT, at.ROLE_PUSH_BUTTON))
    expected = sorted([(role_name(at.ROLE_PUSH_BUTTON), BUTTON)] + [("text", name) for name in EDITS])
    if controls != expected:
        raise Failure(f"controls are {controls}, expected {expected}; tree:\n{app.tree()}")
    if app.frame.name != TITLE:
        raise Failure(f"window is named {app.frame.name!r}")
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.wait_texts({"Month": "1", "Week": "1", "Day": "1", "Days": "1", "Map Rating": "100"})
    if app.status() != "":
        raise Failure(f"status line starts as {app.status()!r}")
    exit_item = app.find(at.ROLE_MENU_ITEM, "Exit")
    if exit_item.parent.parent.name != "File":
        raise Failure(f"Exit is not in the File menu:\n{app.tree()}")


@scenario
def tab_and_shift_tab_visit_every_control_in_order(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    for keys, order in (("Tab", EDITS + [BUTTON]), ("shift+Tab", EDITS[::-1] + [BUTTON])):
        for name in order:
            app.key(keys)
            app.wait_focus(at.ROLE_PUSH_BUTTON if name == BUTTON else at.ROLE_TEXT, name)


@scenario
def month_typed_by_keyboard_fills_days_and_calculate_reports(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("Tab")
    app.wait_focus(at.ROLE_TEXT, "Month")
    # Tabbing into an edit selects its text, so this replaces the "1".
    app.type("2")
    app.wait_texts({"Month": "2", "Week": "1", "Day": "1", "Days": "29"})
    app.key("shift+Tab")
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("space")
    wait_for("the result line", lambda: app.alive() and app.status() == " Points:  171  Score:  171",
             seen=app.status)


@scenario
def days_and_rating_typed_by_keyboard_are_rewritten(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("Tab", "Tab", "Tab", "Tab")
    app.wait_focus(at.ROLE_TEXT, "Days")
    app.type("99999")
    app.wait_texts({"Month": "3572", "Week": "2", "Day": "4", "Days": "99999"})
    app.key("Tab")
    app.wait_focus(at.ROLE_TEXT, "Map Rating")
    app.type("200")
    app.wait_texts({"Map Rating": "170"})


@scenario
def assistive_tool_edits_reach_the_calculator(app):
    app.editable("Days").setTextContents("50")
    app.wait_texts({"Month": "2", "Week": "4", "Day": "1", "Days": "50"})
    app.editable("Map Rating").setTextContents("999")
    app.wait_texts({"Map Rating": "170"})
    # Longer than Days may be: cut to the room left, like a paste.
    app.editable("Days").insertText(0, "123456", 6)
    app.wait_texts({"Month": "442", "Week": "1", "Day": "2", "Days": "12350"})


@scenario
def assistive_tool_pastes_follow_the_paste_rules(app):
    # Qt's bridge pastes the clipboard itself, as an insertion: cut to the
    # room left, its first line only.
    app.editable("Days").setTextContents("")
    app.wait_texts({"Month": "", "Week": "", "Day": "", "Days": ""})
    app.hold_selection("clipboard", "1234567")
    app.editable("Days").pasteText(0)
    app.wait_texts({"Month": "441", "Week": "4", "Day": "4", "Days": "12345"})
    app.editable("Month").setTextContents("")
    app.wait_texts({"Month": "", "Days": ""})
    app.hold_selection("clipboard", "5\n6")
    app.editable("Month").pasteText(0)
    app.wait_texts({"Month": "5", "Week": "4", "Day": "4", "Days": "137"})


@scenario
def pasted_lines_lose_their_line_break(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.hold_selection("clipboard", "45\n")
    app.key("Tab", "Tab", "Tab", "Tab")
    app.wait_focus(at.ROLE_TEXT, "Days")
    app.key("ctrl+v")
    app.wait_texts({"Month": "2", "Week": "3", "Day": "3", "Days": "45"})

    # A middle click pastes the primary selection, here into a window that
    # does not hold the focus.
    app.hold_selection("primary", "2\r\n")
    xdotool(app.session, "windowfocus", "--sync",
            xdotool(app.session, "search", "--maxdepth", "0", "--name", "").split()[0])
    wait_for("the window to lose the focus",
             lambda: app.alive() and not app.frame.getState().contains(at.STATE_ACTIVE))
    x, y = app.centre("Month")
    xdotool(app.session, "mousemove", "--sync", str(x + 15), str(y), "click", "2")
    app.wait_texts({"Month": "22", "Week": "3", "Day": "3", "Days": "605"})


@scenario
def only_changed_fields_are_announced(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("Tab")
    app.wait_focus(at.ROLE_TEXT, "Month")

    def type_month():
        app.type("2")
        app.wait_texts({"Month": "2", "Week": "1", "Day": "1", "Days": "29"})

    changes = app.text_changes(type_month)
    others = [change for change in changes if change[0] != "Month"]
    # Days is rewritten once, as a screen reader sees a rewrite: the old text
    # goes and the new one comes. Week and Day keep their texts, so they say
    # nothing.
    if others != [("Days", "delete"), ("Days", "insert")]:
        raise Failure(f"typing Month 2 announced {changes}")


@scenario
def file_exit_by_keyboard_ends_the_program(app):
    at = app.at
    app.wait_focus(at.ROLE_PUSH_BUTTON, BUTTON)
    app.key("alt+f")
    exit_item = app.find(at.ROLE_MENU_ITEM, "Exit")
    wait_for("the File menu to open", lambda: app.alive() and exit_item.getState().contains(
        at.STATE_SHOWING))
    app.key("x")
    app.program.expect_exit_code_zero("File, Exit")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    program = os.path.abspath(sys.argv[1])
    started = time.monotonic()
    session = Session("calc-a11y-")
    failed = []
    try:
        try:
            session.start_x("1024x768x24")
            session.start_bus()
        except Exception:
            for name, _ in session.procs:
                print(f"{name} output:\n{session.tail(name)}", flush=True)
            raise
        for run in SCENARIOS:
            app = AccessibleProgram(session, program)
            try:
                app.start()
                run(app)
                print(f"ok   {run.__name__}", flush=True)
            except Exception as error:
                failed.append(run.__name__)
                print(f"FAIL {run.__name__}: {error}", flush=True)
                if not isinstance(error, Failure):
                    traceback.print_exc()
                if session.tail("program"):
                    print("program output:\n" + session.tail("program"), flush=True)
            finally:
                app.close()
    finally:
        left = session.stop()
    print(f"{len(SCENARIOS) - len(failed)} passed, {len(failed)} failed"
          f" in {time.monotonic() - started:.1f} s")
    if left:
        print(f"FAIL processes left running: {left}")
    return 1 if failed or left else 0


if __name__ == "__main__":
    sys.exit(main())
