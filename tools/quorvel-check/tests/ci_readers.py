#!/usr/bin/env python3
"""The checker's reports read as CI systems and tools read them: the JUnit XML by junitparser
(the reader of many CI plugins) after xmllint has found it well-formed, the JSON by a JSON parser.

ci_readers.py CHECKER DRIVER_FOLDER [--wine]   (--wine: CHECKER is the Windows program)
"""
import json
import os
import subprocess
import sys
import tempfile

from junitparser import Failure, JUnitXml, Skipped

checker, drivers = sys.argv[1], sys.argv[2]
wine = sys.argv[3:] == ["--wine"]


def native(path):
    return subprocess.check_output(["winepath", "-w", path], text=True).strip() if wine else path


# Each row: the options, the fixture, the status of each check, and the failure's message start.
ROWS = [
    ([], "faulty_crash_init",
     {"file": "passed", "loading": "passed", "entry points": "passed", "texts": "passed",
      "contract run": "failed"},
     'crashed in Init(16, 2, "") (call 3)'),
    ([], "rec_no_setposition",
     {"file": "passed", "loading": "skipped", "entry points": "failed", "texts": "skipped",
      "contract run": "skipped"},
     "missing   DISPLAYDLL_SetPosition  (required)"),
    (["--inspect"], "faulty_crash_init",
     {"file": "passed", "loading": "skipped", "entry points": "passed", "texts": "skipped",
      "contract run": "skipped"},
     None),
    # What the driver printed, shown with the failure it explains.
    (["--timeout", "10000"], "odd_refuse_init",
     {"file": "passed", "loading": "passed", "entry points": "passed", "texts": "passed",
      "contract run": "failed"},
     "Init reported failure: it left the success flag at 0"),
]
# The reason odd_refuse_init prints last, as its standard error reads it.
REASON = "odd_refuse_init: no display server: cannot open the window"

problems = []
for options, fixture, statuses, message in ROWS:
    row = " ".join(options + [fixture])
    with tempfile.TemporaryDirectory() as folder:
        junit = os.path.join(folder, "report.xml")
        driver = os.path.join(drivers, fixture + ".dll")
        command = (["wine"] if wine else []) + [checker, "--json", "--junit", native(junit)]
        done = subprocess.run(command + options + [native(driver)], capture_output=True)
        report = json.loads(done.stdout.decode("utf-8"))
        found = {check["name"]: check["status"] for check in report["checks"]}
        if found != statuses:
            problems.append(f"{row}: JSON statuses {found}")
        counts = {s: list(statuses.values()).count(s) for s in ("passed", "failed", "skipped")}
        if report["counts"] != counts:
            problems.append(f"{row}: JSON counts {report['counts']}, not {counts}")
        printed = [check["printed"] for check in report["checks"] if check["printed"]]
        if fixture == "odd_refuse_init" and not (
                len(printed) == 1 and printed[0]["text"].rstrip("\r\n").endswith(REASON)
                and printed[0]["left_out"] > 0):
            problems.append(f"{row}: JSON printed {printed}")
        if done.returncode != (1 if counts["failed"] else 0):
            problems.append(f"{row}: exit status {done.returncode}")

        lint = subprocess.run(["xmllint", "--noout", junit], capture_output=True, text=True)
        if lint.returncode != 0:
            problems.append(f"{row}: xmllint: {lint.stderr}")
        suite = JUnitXml.fromfile(junit)
        if (suite.tests, suite.failures, suite.skipped) != (5, counts["failed"], counts["skipped"]):
            problems.append(f"{row}: suite counts {suite.tests} {suite.failures} {suite.skipped}")
        for case in suite:
            want = statuses.get(case.name)
            results = case.result
            got = ("failed" if any(isinstance(r, Failure) for r in results)
                   else "skipped" if any(isinstance(r, Skipped) for r in results) else "passed")
            if got != want:
                problems.append(f"{row}: JUnit case {case.name} {got}, not {want}")
            if fixture == "odd_refuse_init" and case.name == "contract run" and REASON not in (
                    case.system_err or ""):
                problems.append(f"{row}: system-err {case.system_err!r}")
            if "." in case.classname:
                problems.append(f"{row}: class name {case.classname} holds a dot")
            for result in results:
                if isinstance(result, Failure) and not result.message.startswith(message):
                    problems.append(f"{row}: failure message {result.message!r}")
                if isinstance(result, Failure) and "fix: " not in (result.text or ""):
                    problems.append(f"{row}: no fix in the failure's text")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
