#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; non-zero exit when any fails. The end
# counts the tests and names each skipped one with its reason and each failed one (whose
# output ctest printed above).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
results=build/Testing/results.xml
rm -f "$results"
status=0
ctest --test-dir build --parallel "$(nproc)" --output-on-failure --timeout 600 \
    --output-junit Testing/results.xml || status=$?
[[ -f $results ]] || exit "$((status ? status : 1))"
python3 - "$results" <<'PY'
import re, sys
import xml.etree.ElementTree as ET

tests = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
failed, skipped = [], []
for test in tests:
    output = test.findtext("system-out") or ""
    status = test.get("status")
    if status == "fail":
        failed.append(test.get("name"))
    elif status in ("notrun", "disabled") or test.find("skipped") is not None:
        # GoogleTest: "file:line: Skipped" and the message before "[  SKIPPED ]";
        # QtTest: "SKIP   : Class::function() message"; else the test's last line.
        reason = re.search(r": Skipped\n(.*?)\n\[  SKIPPED \]", output, re.S)
        reason = reason.group(1) if reason else None
        if not reason:
            qt = re.search(r"^SKIP\s*: \S+ (.*)$", output, re.M)
            reason = qt.group(1) if qt else None
        if not reason:
            lines = [line for line in output.splitlines() if line.strip()]
            reason = lines[-1] if lines else (test.findtext("skipped") or "no reason given")
        skipped.append((test.get("name"), " ".join(reason.split())))
passed = len(tests) - len(failed) - len(skipped)
print(f"tests: {passed} passed, {len(skipped)} skipped, {len(failed)} failed of {len(tests)}")
for name, reason in skipped:
    print(f"  skipped {name}: {reason}")
for name in failed:
    print(f"  FAILED {name}")
PY
exit "$status"
