#!/usr/bin/env python3
"""quorvel-write as a script runs it: a typical run's journal, --follow fed through a pipe over
time, and each failure's exit status and message.

program_test.py PROGRAM DRIVER_FOLDER [--wine RUNNER]   (RUNNER starts PROGRAM, a Windows one)
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

program, drivers = sys.argv[1], sys.argv[2]
runner = sys.argv[4:5] if sys.argv[3:4] == ["--wine"] else []
# Under wine a program starts in a second or more; the follow test waits for each screen.
patience = 60 if runner else 10


def native(path):
    if not runner:
        return path
    return subprocess.check_output(["winepath", "-w", path], text=True).strip()


def driver(name):
    return native(os.path.join(drivers, name + ".dll"))


def command(*args):
    return runner + [program] + list(args)


def run(*args, stdin=b""):
    done = subprocess.run(command(*args), input=stdin, capture_output=True, timeout=patience * 2)
    # A Windows program's console text ends its lines with CR LF.
    text = [stream.decode("utf-8", "replace").replace("\r\n", "\n")
            for stream in (done.stdout, done.stderr)]
    return done.returncode, text[0], text[1]


TIMED = re.compile(r"^(.*)  [0-9]+\.[0-9] (µs|ms|s)$")


def journal(path):
    """The journal's lines after its header, each call's duration checked and cut off; none
    before it exists."""
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8").replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if lines:
        # The format's header comes first; a journal without it shows as a difference.
        header = lines.pop(0)
        if header != "# quorvel journal 1":
            lines.insert(0, "no header before: " + header)
    calls = []
    for line in lines:
        match = TIMED.match(line)
        calls.append(line if line.startswith("#") else match.group(1) if match else "untimed: " + line)
    return calls


def opening(path, size):
    return ["# driver " + path, 'DriverName() = "Recorder rec_full"',
            'Usage() = "Any text; it is only recorded"', 'DefaultParameters() = "rec:1"',
            'Init(%s, "rec:1") = 1' % size]


CODES = ["CustomCharIndex(%d) = %d" % (n, 200 + n) for n in range(1, 9)]


class Program(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "calls.txt")

    def tearDown(self):
        self.dir.cleanup()

    def test_typical_run(self):
        status, out, err = run("--driver", driver("rec_full"), "--size", "20x4", "--contrast",
                               "40", "--backlight", "off", "--char", "2:1,2,4,8,16,8,4,2",
                               "--log", native(self.log), "Temperature", "21 \x02C")
        self.assertEqual((status, out), (0, ""), err)
        self.assertEqual(journal(self.log), opening(driver("rec_full"), "20, 4") + [
            "SetContrast(40)", "SetBrightness(128)", "SetBacklight(0)"] + CODES + [
            "CustomChar(2, [1, 2, 4, 8, 16, 8, 4, 2])",
            "SetPosition(1, 1)", 'Write("Temperature         ")',
            "SetPosition(1, 2)", 'Write("21 \\xCAC' + 15 * " " + '")',
            "Done()"])

    def test_standard_input_and_no_done(self):
        status, out, err = run("--driver", driver("rec_full"), "--no-done", "--at", "3,2",
                               "--log", native(self.log), stdin=b"one\r\ntwo\n")
        self.assertEqual(status, 0, err)
        self.assertEqual(journal(self.log)[-4:], [
            "SetPosition(3, 2)", 'Write("one           ")', "SetPosition(3, 3)",
            'Write("two           ")'])

    def test_follow_writes_each_block_as_it_arrives(self):
        child = subprocess.Popen(command("--driver", driver("rec_full"), "--size", "8x2",
                                         "--follow", "--log", native(self.log)),
                                 stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            blocks = [(b"up 1\nload 0.5\n\n", ['Write("up 1    ")', 'Write("load 0.5")']),
                      (b"up 2\n\f", ['Write("up 2    ")', 'Write("        ")']),
                      (b"up 3\nload 0.7\n", ['Write("up 3    ")', 'Write("load 0.7")'])]
            for data, writes in blocks[:2]:
                child.stdin.write(data)
                child.stdin.flush()
                # The screen reaches the driver while the pipe stays open.
                deadline = time.monotonic() + patience
                while journal(self.log)[-len(writes) * 2 + 1::2] != writes:
                    self.assertIsNone(child.poll(), "ended early")
                    self.assertLess(time.monotonic(), deadline, journal(self.log)[-6:])
                    time.sleep(0.02)
                self.assertNotIn("Done()", journal(self.log))
            # The last block needs no end: the pipe's end writes it, then Done.
            child.stdin.write(blocks[2][0])
            child.stdin.close()
            self.assertEqual(child.wait(timeout=patience), 0, child.stderr.read())
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            child.stderr.close()
        screens = []
        for _, writes in blocks:
            screens += ["SetPosition(1, 1)", writes[0], "SetPosition(1, 2)", writes[1]]
        self.assertEqual(journal(self.log)[len(opening("", "")) + 3 + 8:],
                         screens + ["Done()"])

    def test_failures(self):
        missing = native(os.path.join(self.dir.name, "missing.dll"))
        cases = [
            (["--driver", missing, "x"], 1, 'Could not find dll file "%s"\n' % missing),
            (["--driver", driver("rec_no_setposition"), "x"], 1,
             "lacks DISPLAYDLL_SetPosition, which every driver needs.\n"),
            (["--driver", driver("rec_init_fails"), "x"], 1,
             "the driver could not open the display (Init failed)"),
            (["--driver", driver("rec_full"), "--size", "20"], 2,
             '--size takes COLSxROWS, not "20"'),
            (["--driver", driver("rec_full"), "--log", native(os.path.join(missing, "j"))], 2,
             "could not write the call journal"),
            (["x"], 2, "--driver is required"),
        ]
        for args, expected_status, message in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual(status, expected_status, err)
                self.assertIn("quorvel-write: ", err)
                self.assertIn(message, err)
                self.assertEqual(out, "")

    def test_help_and_version(self):
        status, out, _ = run("--help")
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith("Usage: quorvel-write --driver PATH"), out)
        status, out, _ = run("--version")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^quorvel-write [0-9]+\.[0-9]+\.[0-9]+\n$")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
