#!/usr/bin/python3
"""Writes the C++ page's project as a user copies it: its ```cmake block under the two lines any
CMakeLists.txt starts with, its first complete program as main.cpp, and the ```text block after
that program as expected.txt.

Usage: docs_project.py PAGE OUT_DIR"""
import pathlib
import re
import sys

page, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
fences = re.findall(r"^```(\w*)\n(.*?)^```$", page.read_text(encoding="utf-8"), re.M | re.S)
cmake = next((body for info, body in fences if info == "cmake"), None)
program = next((i for i, (info, body) in enumerate(fences) if info == "cpp" and "int main(" in body), None)
if cmake is None or program is None or program + 1 >= len(fences) or fences[program + 1][0] != "text":
    sys.exit(f"{page}: no ```cmake block, or no complete program followed by its ```text output")
out.mkdir(parents=True, exist_ok=True)
(out / "CMakeLists.txt").write_text("cmake_minimum_required(VERSION 3.20)\nproject(app CXX)\n"
                                    "set(CMAKE_CXX_STANDARD 20)\n" + cmake)
(out / "main.cpp").write_text(fences[program][1])
(out / "expected.txt").write_text(fences[program + 1][1])
