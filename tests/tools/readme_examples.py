#!/usr/bin/python3
"""Runs every shell example of a markdown file ("$ build/bin/monread ..." in a fenced block,
followed by the lines it prints) with the monread the build made, from the top of the repository
(where paths such as examples/tables/ledger.csv are), in an environment without locale or module
variables, and fails on any difference in standard output.

Usage: readme_examples.py FILE.md MONREAD
"""
import os
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
readme, monread = sys.argv[1], sys.argv[2]
examples = []  # (line number, command, expected output)
in_block = False
current = None
for number, line in enumerate(open(readme, encoding="utf-8").read().splitlines(), 1):
    if line.startswith("```"):
        if current:
            examples.append(current)
        current = None
        in_block = not in_block
        continue
    if not in_block:
        continue
    if line.startswith("$ ") and "build/bin/monread" in line:
        if current:
            examples.append(current)
        current = (number, line[2:], [])
    elif line.startswith("$ "):
        if current:
            examples.append(current)
        current = None
    elif current:
        current[2].append(line)

env = {k: v for k, v in os.environ.items()
       if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE", "LOCPATH") or k.startswith("MONRD_"))}
failures = 0
for number, command, expected in examples:
    run = subprocess.run(["bash", "-c", command.replace("build/bin/monread", monread)],
                         capture_output=True, text=True, env=env,
                         cwd=TOP)
    want = "\n".join(expected) + "\n" if expected else ""
    if run.stdout != want:
        failures += 1
        print(f"{os.path.relpath(readme, TOP)}:{number}: {command}\n--- expected\n{want}--- got\n{run.stdout}{run.stderr}")
print(f"{len(examples)} examples, {failures} failed")
sys.exit(1 if failures or not examples else 0)
