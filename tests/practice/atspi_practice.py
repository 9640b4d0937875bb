#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""velmora-practice by keyboard and screen reader alone.

Runs velmora-practice on a copy of a program folder under Xvfb, on the
session bus this runs on (dbus-run-session), with Qt's AT-SPI bridge on,
and drives it as a learner who cannot see it: keys only, and the
accessibility tree as a screen reader reads it. The learner chooses the
General pool, drills group G5B until every miss is right, searches "SWR",
sits a practice exam with one question left blank, and sees that question
come back in a drill of its group. Each step prints the tree's text (the
names and descriptions of what shows) and what was announced; a step that
does not come within its time fails the run.

    atspi_practice.py --exe velmora-practice --folder PROGRAM [--out DIR]
                      [--size WxH] [--dark] [--figure]

--out keeps screenshots of each step; --size runs on a screen of that size
with the window filling it (as a maximised window without a window
manager); --dark gives the desktop a dark palette (KDE's colours, which Qt
reads from kdeglobals); --figure also opens Figure E5-1 of the Extra pool
and measures the height of its axis numbers on the screen.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

# pyatspi is imported once the display is up and told to the session bus:
# the accessibility bus and its registry, started on demand, must reach it
# to give keys to the window.
pyatspi = None

# Generous: a busy machine of two cores runs the whole suite beside this.
STEP_SECONDS = 60


class Failed(Exception):
    pass


def log(text=""):
    print(text, flush=True)


class Screen:
    """Xvfb on a free display."""

    def __init__(self, size):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failed("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()

    def shot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True)

    def close(self):
        self.process.terminate()
        self.process.wait()


class Learner:
    """The application as AT-SPI gives it, and the keys a learner presses."""

    def __init__(self, name):
        self.name = name
        self.app = None
        self.announced = []
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:property-change:accessible-name",
            "object:property-change:accessible-description", "object:state-changed:focused")

    def on_event(self, event):
        try:
            if event.type.startswith("object:state-changed:focused") and event.detail1:
                self.announced.append("focus: [%s] %s" % (event.source.getRoleName(),
                                                         event.source.name))
            elif event.type.startswith("object:property-change:accessible-name"):
                if event.source.getRoleName() == "label" and event.source.name:
                    self.announced.append("said: " + event.source.name)
        except Exception:  # an object gone meanwhile
            pass

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait(self, what, test, seconds=STEP_SECONDS, quiet=False):
        """Waits for test() to hold, handling the bus's events meanwhile."""
        deadline = time.monotonic() + seconds
        while True:
            self.pump()
            try:
                value = test()
            except Exception:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                if not quiet:
                    log("TREE when it failed:")
                    self.dump()
                raise Failed("timed out waiting for " + what)
            GLib.usleep(50000)

    def find_app(self):
        def found():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == self.name:
                    return app
            return None
        self.app = self.wait("the application on the accessibility bus", found)

    def showing(self, node=None, out=None):
        """Every object that shows, in the tree's order."""
        if out is None:
            out = []
            node = self.app
        for child in node:
            if child is None:
                continue
            state = child.getState()
            if not state.contains(pyatspi.STATE_SHOWING):
                continue
            out.append(child)
            self.showing(child, out)
        return out

    def labels(self):
        return [o.name for o in self.showing() if o.getRoleName() == "label" and o.name]

    def label(self, prefix):
        for name in self.labels():
            if name.startswith(prefix):
                return name
        return None

    def matching(self, pattern):
        """The first label that the pattern matches, as a match."""
        for name in self.labels():
            found = re.search(pattern, name)
            if found:
                return found
        return None

    def answer_button(self, letter):
        """An answer's button: a push button in a drill, a check box in an
        exam, where the answer chosen stays checked."""
        for o in self.showing():
            if (o.getRoleName() in ("push button", "check box", "toggle button") and
                    (o.name or "").startswith("Answer %s:" % letter)):
                return o
        return None

    def named(self, role, prefix):
        for o in self.showing():
            if o.getRoleName() == role and (o.name or "").startswith(prefix):
                return o
        return None

    def focused(self):
        """The object with the keyboard's focus: a list's current item only
        while its list has the focus (Qt marks the current item focused)."""
        for o in self.showing():
            if not o.getState().contains(pyatspi.STATE_FOCUSED) or o.getRoleName() == "filler":
                continue
            if o.getRoleName() == "list item":
                if not o.parent.getState().contains(pyatspi.STATE_FOCUSED):
                    continue
            return o
        return None

    def dump(self):
        for o in self.showing():
            role = o.getRoleName()
            if role in ("filler", "frame", "layered pane", "scroll bar", "panel"):
                if not o.name and not o.description:
                    continue
            text = "  [%s] %s" % (role, (o.name or "").replace("\n", " / "))
            if o.description and o.description != o.name:
                text += "  -- " + o.description.replace("\n", " / ")
            if o.getState().contains(pyatspi.STATE_FOCUSED) and (
                    role != "list item" or o.parent.getState().contains(pyatspi.STATE_FOCUSED)):
                text += "  <focus>"
            log(text)

    def step(self, title):
        log()
        log("== " + title)
        self.dump()
        if self.announced:
            log("  announced: " + " | ".join(self.announced))
        self.announced = []

    def key(self, keysym_name):
        keysym = {"Return": 0xff0d, "Tab": 0xff09, "Escape": 0xff1b, "Down": 0xff54,
                  "Up": 0xff52}.get(keysym_name)
        if keysym is None:
            keysym = ord(keysym_name)
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        self.pump()

    def type(self, text):
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
        self.pump()

    def tab_to(self, what, test, tabs=30):
        """Tab until the focus is on what test accepts, as a screen reader
        user does, listening to each stop."""
        for _ in range(tabs):
            f = self.focused()
            if f is not None and test(f):
                return f
            before = f.name if f is not None else None
            self.key("Tab")
            try:
                self.wait("the focus to move", lambda: self.focused() is not None and
                          (self.focused().name != before or test(self.focused())), 10,
                          quiet=True)
            except Failed:
                pass
        raise Failed("no Tab stop is " + what)


def wrong_letter(letter):
    return "ABCD"[("ABCD".index(letter) + 1) % 4]


def verdict(learner):
    return learner.label("Right: the answer is") or learner.label("Wrong: the answer is")


def answer_shown_question(learner, letter):
    learner.key(letter.lower())
    said = learner.wait("the grade in words", lambda: verdict(learner))
    match = re.match(r"(Right|Wrong): the answer is ([A-D])", said)
    return match.group(1) == "Right", match.group(2)


def run_drill(learner, shots, name, miss_first):
    """Answers a drill to its end: each question first wrong where
    miss_first says (its right answer then learnt from the grade), right
    once its answer is known. Returns the ids shown, in order, and what
    each was answered."""
    known = {}
    shown = []
    while True:
        page = learner.wait("a question or the result",
                            lambda: learner.label("Drill done") or learner.named("push button",
                                                                                 "Answer A:"))
        if isinstance(page, str):
            break
        place = learner.wait("the place", lambda: learner.matching(
            r"^([A-Z][0-9][A-Z][0-9]{2}) \u00b7 (\d+) of (\d+)"))
        qid = place.group(1)
        if qid in known:
            letter = known[qid]
        elif miss_first(qid, len(shown)):
            letter = "A"
        else:
            letter = "B"
        right, key = answer_shown_question(learner, letter)
        known[qid] = key
        shown.append((qid, letter, right))
        if len(shown) == 1:
            # Under the grade, without a click: the explanation and the rule
            # it cites; E hides them and shows them again.
            why = learner.wait("the explanation under the grade",
                               lambda: learner.matching(r"\(E hides the explanation\)$"))
            learner.step("%s: the explanation under the grade" % name)
            learner.key("e")
            learner.wait("the explanation hidden",
                         lambda: learner.label("(E shows the explanation)"))
            learner.key("e")
            learner.wait("the explanation shown again", lambda: learner.matching(
                r"\(E hides the explanation\)$"))
            del why
        if len(shown) <= 2 or not right or len(shown) % 5 == 0:
            learner.step("%s: %s answered %s, %s" % (name, place.group(0), letter,
                                                    "right" if right else "wrong"))
            if shots and len(shown) <= 2:
                shots("%s-%d" % (name, len(shown)))
        learner.key("Return")
        learner.wait("the next page", lambda: not verdict(learner) or
                     learner.label("Drill done"))
    learner.step(name + ": the result")
    if shots:
        shots(name + "-result")
    # Every question missed was answered right later in the drill.
    for i, (qid, _, right) in enumerate(shown):
        if not right and not any(q == qid and r for q, _, r in shown[i + 1:]):
            raise Failed("%s was missed and never answered right in the drill" % qid)
    return shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--out")
    parser.add_argument("--size", default="1366x768")
    parser.add_argument("--fill", action="store_true",
                        help="the window fills the screen, as maximised")
    parser.add_argument("--dark", action="store_true")
    parser.add_argument("--figure", action="store_true")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velmora-atspi-")
    program = os.path.join(work, "program")
    os.mkdir(program)
    for part in ("POOLS", "Bitmaps"):
        shutil.copytree(os.path.join(options.folder, part), os.path.join(program, part))
    shutil.copy(options.exe, os.path.join(program, "velmora-practice"))

    screen = Screen(options.size)
    subprocess.run(["dbus-update-activation-environment", "DISPLAY=" + screen.display],
                   check=True)
    global pyatspi
    import pyatspi as atspi
    pyatspi = atspi
    env = dict(os.environ, DISPLAY=screen.display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="xcb")
    env.pop("QT_QPA_PLATFORMTHEME", None)
    if options.dark:
        config = os.path.join(work, "config")
        os.mkdir(config)
        with open(os.path.join(config, "kdeglobals"), "w") as f:
            f.write("[Colors:Window]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n"
                    "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n"
                    "BackgroundAlternate=35,38,41\n"
                    "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n"
                    "[Colors:Selection]\nBackgroundNormal=61,174,233\n"
                    "ForegroundNormal=252,252,252\n")
        env.update(XDG_CONFIG_HOME=config, XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5",
                   KDE_FULL_SESSION="true")
    arguments = [os.path.join(program, "velmora-practice"), program]
    if options.fill:
        arguments += ["-geometry", options.size + "+0+0"]
    app = subprocess.Popen(arguments, env=env)

    shots = None
    if options.out:
        os.makedirs(options.out, exist_ok=True)
        tag = "%s-%s" % (options.size if options.fill else "631x434",
                         "dark" if options.dark else "light")

        def shots(name):
            screen.shot(os.path.join(options.out, "%s-%s.png" % (tag, name)))

    learner = Learner("velmora-practice")
    try:
        learner.find_app()
        learner.wait("the start page", lambda: learner.named("push button", "Practice exam"))
        learner.wait("the focus on the first Tab stop", lambda: learner.focused())
        learner.step("start: the Technician pool, the focus on Drill")

        # The pool: General, from the pool's list.
        learner.tab_to("the pool", lambda f: f.getRoleName() == "combo box" and
                       (f.description or "").startswith("The question pool"))
        learner.key("Down")
        learner.wait("the General pool", lambda: learner.label("General (Element 3)"))
        learner.step("the pool chosen: General")
        if shots:
            shots("start-general")

        # A drill of group G5B, chosen from its list by typing its id.
        learner.tab_to("the drill's choice", lambda f: f.getRoleName() == "combo box" and
                       (f.description or "").startswith("What a drill takes"))
        learner.type("G5B")
        learner.wait("group G5B chosen", lambda: learner.label("Drill of group G5B"))
        learner.step("group G5B chosen")
        learner.key("Return")
        learner.wait("the drill of G5B", lambda: learner.label("Drill of group G5B") and
                     learner.answer_button("A"))
        run_drill(learner, shots, "drill-G5B", lambda qid, k: k % 3 == 0)

        # The search.
        learner.key("Escape")
        learner.wait("the start page", lambda: learner.named("push button", "Practice exam"))
        learner.tab_to("the search field", lambda f: f.name == "Search the questions")
        learner.type("SWR")
        learner.wait("the words typed", lambda: learner.focused().queryText().getText(0, -1) ==
                     "SWR")
        learner.key("Return")
        summary = learner.wait("what the search found",
                               lambda: learner.matching(r"holds? \u201cSWR\u201d")).string
        learner.step("search SWR: " + summary)
        if shots:
            shots("search")
        learner.key("Return")
        learner.wait("the question found", lambda: learner.label("Search: SWR"))
        run_drill(learner, shots, "search-SWR", lambda qid, k: True)

        # A practice exam, its second question left blank.
        learner.key("Escape")
        learner.wait("the start page", lambda: learner.named("push button", "Practice exam"))
        learner.tab_to("the exam's button", lambda f: f.name == "Practice exam")
        learner.key("Return")
        learner.wait("the exam", lambda: learner.label("Practice exam") and
                     learner.answer_button("A"))
        total = None
        k = 0
        while True:
            place = learner.wait("an exam question", lambda: learner.matching(
                r"^([A-Z][0-9][A-Z][0-9]{2}) \u00b7 (\d+) of (\d+)$"))
            k = int(place.group(2))
            total = int(place.group(3))
            if k == 2:
                learner.step("exam: %s left blank, Enter goes on" % place.group(0))
                if shots:
                    shots("exam-blank")
                learner.key("Return")
            else:
                learner.key("a")
                learner.wait("the answer chosen", lambda: learner.label("Your answer: A"))
                if k == 1:
                    learner.step("exam: %s answered A" % place.group(0))
                learner.key("Return")
            if k == total:
                break
            learner.wait("the next exam question", lambda: learner.matching(
                r"^[A-Z][0-9][A-Z][0-9]{2} \u00b7 %d of" % (k + 1)))
        # Finish asks about the blank; Enter is Yes.
        learner.wait("the question before Finish",
                     lambda: learner.named("label", "1 question is blank") or
                     any("1 question is blank" in (o.name or "") for o in learner.showing()) or
                     learner.label("Practice exam 1"), 20)
        learner.step("exam: Finish asks about the blank")
        if not learner.label("Practice exam 1"):
            learner.key("Return")
        learner.wait("the exam's result", lambda: learner.label("Practice exam 1"))
        learner.step("exam: the result")
        if shots:
            shots("exam-result")
        blank = learner.wait("the blank among the missed", lambda: next(
            (o.name for o in learner.showing()
             if o.getRoleName() == "list item" and o.name.endswith(", blank")), None))
        match = re.match(r"^(([A-Z][0-9][A-Z])[0-9]{2}): right answer ([A-D]), blank$", blank)
        blank_id, group, key = match.group(1), match.group(2), match.group(3)

        # It comes back: a drill of its group shows it first, as missed.
        learner.key("Escape")
        learner.wait("the start page", lambda: learner.named("push button", "Practice exam"))
        learner.tab_to("the drill's choice", lambda f: f.getRoleName() == "combo box" and
                       (f.description or "").startswith("What a drill takes"))
        learner.type(group)
        learner.wait("group %s chosen" % group, lambda: learner.label("Drill of group " + group))
        learner.step("group %s chosen: 1 missed" % group)
        learner.key("Return")
        learner.wait("the blank question back", lambda: next(
            (l for l in learner.labels() if l.startswith(blank_id + " \u00b7 1 of")), None))
        learner.step("the blank %s comes back first in the drill of %s" % (blank_id, group))
        if shots:
            shots("blank-back")
        right, _ = answer_shown_question(learner, key)
        if not right:
            raise Failed("the right answer of the blank was not taken")
        learner.step("the blank %s answered right" % blank_id)

        if options.figure:
            # Ending the drill asks; Enter is Yes; its result, then the start.
            learner.key("Escape")
            learner.wait("the question before ending", lambda: any(
                (o.name or "").startswith("End this drill?") for o in learner.showing()))
            learner.key("Return")
            learner.wait("the drill's result", lambda: learner.label("Drill done"))
            learner.key("Escape")
            learner.wait("the start page", lambda: learner.named("push button", "Practice exam"))
            learner.tab_to("the pool", lambda f: f.getRoleName() == "combo box" and
                           (f.description or "").startswith("The question pool"))
            learner.key("Down")
            learner.wait("the Extra pool", lambda: learner.label("Extra (Element 4)"))
            learner.tab_to("the search field", lambda f: f.name == "Search the questions")
            learner.type("E5-1")
            learner.wait("the words typed", lambda: learner.focused().queryText().getText(
                0, -1) == "E5-1")
            learner.key("Return")
            learner.wait("what the search found", lambda: next(
                (l for l in learner.labels() if "\u201cE5-1\u201d" in l), None))
            learner.key("Return")
            figure = learner.wait("Figure E5-1", lambda: next(
                (o for o in learner.showing() if o.description == "Figure E5-1"), None))
            learner.step("Figure E5-1 beside its question")
            extents = figure.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            log("  the figure drawn at %dx%d at %d,%d" % (extents.width, extents.height,
                                                         extents.x, extents.y))
            if shots:
                shots("figure-E5-1")
        learner.key("Escape")
    finally:
        app.terminate()
        try:
            app.wait(20)
        except subprocess.TimeoutExpired:
            app.kill()
        screen.close()
        shutil.rmtree(work, ignore_errors=True)
    log()
    log("done: by keyboard and accessibility tree alone")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failed as e:
        log("FAILED: " + str(e))
        sys.exit(1)
