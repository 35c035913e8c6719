#!/usr/bin/env python3
"""The web build's clang (clang 14, under emscripten) can miscompile a routine: inside a loop
that waits (co_await), it may hoist the address of a per-iteration temporary out of the loop
while it keeps the temporary itself on the stack of one resumption. The coroutine split then
saves that stack address in the routine's frame, and every later frame reads and writes a
stale stack slot. The boss's exit on a level's first stage lifted the ninja to y = 0 that
way in the page; the desktop compilers do not do it.

This check compiles every file of the web build that holds a routine again, to LLVM text at
the build's own flags, and fails on any resumption function that stores a pointer into its
own stack frame into the coroutine frame. The cure is in the routine: a variable the loop
writes (declared before the loop, so that it lives across the wait and thus in the frame)
instead of a temporary built inside it.

Usage: check_web_routines.py [WEB_BUILD_DIR] (default build/web-cmake; JOBS sets the number
of compilers run at once). Exit 1 names each routine; exit 2 if the build is missing.
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

VALUE = re.compile(r"%[\w.]+")
SPLIT_FUNCTION = re.compile(r"\.(resume|destroy|cleanup)\b")
DERIVING = re.compile(r"\s*(%[\w.]+) = (getelementptr|bitcast|addrspacecast|phi|select)\b")


def split_top(text):
    """Splits at the commas that are not inside (), [], {} or <>."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


def last_value(part):
    tokens = VALUE.findall(part)
    return tokens[-1] if tokens else None


def frame_parameter(define):
    """The first parameter of a coroutine clone is its frame."""
    name_end = define.index("(", define.index("@"))
    depth = 0
    for i in range(name_end, len(define)):
        if define[i] == "(":
            depth += 1
        elif define[i] == ")":
            depth -= 1
            if depth == 0:
                params = define[name_end + 1:i]
                break
    else:
        return None
    first = split_top(params)[0] if params.strip() else ""
    return last_value(first)


def frame_key(line, frame):
    """The field path of a frame address: the frame's own indices, field by field; "?" where
    a phi or select merged addresses (any field)."""
    rhs = line.split("=", 1)[1].strip()
    if rhs.startswith("getelementptr"):
        parts = split_top(re.sub(r"^getelementptr( inbounds)?\s*", "", rhs))
        base = last_value(parts[1]) if len(parts) > 1 else None
        if base in frame and frame[base] != "?":
            indices = " ".join(" ".join(parts[2:]).split())
            return (frame[base] + "/" if frame[base] else "") + indices
    if rhs.startswith("bitcast"):
        for value in VALUE.findall(rhs):
            if value in frame:
                return frame[value]
    return "?"


def scan_function(lines, frame_param):
    """The stack addresses a resumption saves in a frame field it also reads a pointer back
    from (a stack address stored in the frame only for the next call, as an
    initializer_list's, is harmless)."""
    stack, frame = set(), {frame_param: ""}
    # A phi may name a value defined further down (a loop's back edge): derive until stable.
    while True:
        before = (len(stack), len(frame))
        for line in lines:
            alloca = re.match(r"\s*(%[\w.]+) = alloca\b", line)
            if alloca:
                stack.add(alloca.group(1))
                continue
            derived = DERIVING.match(line)
            if derived and derived.group(1) not in frame:
                operands = set(VALUE.findall(line.split("=", 1)[1]))
                if operands & stack:
                    stack.add(derived.group(1))
                elif operands & set(frame):
                    frame[derived.group(1)] = frame_key(line, frame)
        if (len(stack), len(frame)) == before:
            break
    stored, loaded = [], set()
    for line in lines:
        load = re.match(r"\s*%[\w.]+ = load (.*)", line)
        if load:
            parts = split_top(load.group(1))
            pointer_loaded = "*" in parts[0] or parts[0] == "ptr"
            if len(parts) >= 2 and pointer_loaded and last_value(parts[1]) in frame:
                loaded.add(frame[last_value(parts[1])])
            continue
        store = re.match(r"\s*store (?:atomic )?(?:volatile )?(.*)", line)
        if store:
            parts = split_top(store.group(1))
            if len(parts) >= 2 and last_value(parts[0]) in stack and last_value(parts[1]) in frame:
                stored.append((last_value(parts[0]), frame[last_value(parts[1])]))
    return [v for v, key in stored if key in loaded or key == "?" or "?" in loaded]


def scan(ir_text):
    """Yields (function, value) for each stack address a coroutine resumption keeps in its
    frame across a wait."""
    function, lines = None, []
    for line in ir_text.splitlines():
        if line.startswith("define "):
            name = re.search(r'@("[^"]+"|[\w.$]+)', line).group(1).strip('"')
            function = name if SPLIT_FUNCTION.search(name) else None
            frame_param, lines = (frame_parameter(line) if function else None), []
        elif function and line.startswith("}"):
            for value in scan_function(lines, frame_param):
                yield function, value
            function = None
        elif function:
            lines.append(line)


# What clang 14 made of the boss's lift (typed pointers), the same in opaque-pointer form, and
# two harmless neighbours: a frame pointer saved in the frame, and a stack address handed to
# a call through a frame-resident initializer_list that is never read back.
SELF_TEST_BAD = """
define internal fastcc void @"f.resume"(%f.Frame* noalias nonnull align 8 %0) {
  %2 = alloca %struct.vec, align 4
  %3 = getelementptr inbounds %struct.vec, %struct.vec* %2, i32 0, i32 1
  %4 = phi float* [ %3, %1 ], [ %3, %5 ]
  %6 = getelementptr inbounds %f.Frame, %f.Frame* %0, i32 0, i32 9
  store float* %4, float** %6, align 8
  %7 = getelementptr inbounds %f.Frame, %f.Frame* %0, i32 0, i32 9
  %8 = load float*, float** %7, align 8
  ret void
}
define internal fastcc void @g.resume(ptr noalias nonnull align 8 %0) {
  %2 = alloca { i32, i32 }, align 4
  %3 = getelementptr inbounds { i32, i32 }, ptr %2, i32 0, i32 1
  %4 = getelementptr inbounds %g.Frame, ptr %0, i32 0, i32 3
  %5 = load ptr, ptr %4, align 8
  store ptr %3, ptr %4, align 8
  ret void
}
"""
SELF_TEST_GOOD = """
define internal fastcc void @"h.resume"(%h.Frame* noalias nonnull align 8 %0) {
  %2 = alloca %struct.vec, align 4
  %3 = getelementptr inbounds %struct.vec, %struct.vec* %2, i32 0, i32 1
  store float 1.000000e+00, float* %3, align 4
  %4 = getelementptr inbounds %h.Frame, %h.Frame* %0, i32 0, i32 4
  %5 = getelementptr inbounds %h.Frame, %h.Frame* %0, i32 0, i32 9
  store float* %4, float** %5, align 8
  %6 = load float*, float** %5, align 8
  %7 = getelementptr inbounds %h.Frame, %h.Frame* %0, i32 0, i32 7
  %8 = getelementptr inbounds %"class.std::initializer_list", %"class.std::initializer_list"* %7, i32 0, i32 0
  %9 = getelementptr inbounds [3 x i32], [3 x i32]* %2, i32 0, i32 0
  store i32* %9, i32** %8, align 8
  call void @use(%"class.std::initializer_list"* byval(%"class.std::initializer_list") %7)
  ret void
}
define void @plain(ptr %0) {
  %2 = alloca i32, align 4
  store ptr %2, ptr %0, align 4
  %3 = load ptr, ptr %0, align 4
  ret void
}
"""


def self_test():
    bad = {f for f, _ in scan(SELF_TEST_BAD)}
    good = list(scan(SELF_TEST_GOOD))
    if bad != {"f.resume", "g.resume"} or good:
        sys.exit(f"check_web_routines.py does not read LLVM text as it should: {bad} {good}")


def holds_routine(source):
    try:
        with open(source, errors="replace") as f:
            text = f.read()
    except OSError:
        return False
    if "co_await" in text:
        return True
    # A unity batch names its files in #include lines.
    return any(holds_routine(inc) for inc in re.findall(r'#include "(/[^"]+\.cpp)"', text))


def emit_ir(entry, out_dir):
    args = entry.get("arguments") or shlex.split(entry["command"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD"):
            continue
        kept.append(a)
    out = os.path.join(out_dir, re.sub(r"\W", "_", entry["file"]) + ".ll")
    run = subprocess.run(kept + ["-S", "-emit-llvm", "-w", "-o", out],
                         cwd=entry["directory"], capture_output=True, text=True)
    if run.returncode != 0:
        return entry["file"], None, run.stderr.strip()
    with open(out, errors="replace") as f:
        return entry["file"], f.read(), None


def demangle(names):
    if not names or not shutil.which("c++filt"):
        return names
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return out.stdout.splitlines() if out.returncode == 0 else names


def main():
    self_test()
    build = sys.argv[1] if len(sys.argv) > 1 else "build/web-cmake"
    commands = os.path.join(build, "compile_commands.json")
    if not os.path.exists(commands):
        print(f"{commands}: missing (make web builds it)", file=sys.stderr)
        return 2
    with open(commands) as f:
        entries = [e for e in json.load(f) if holds_routine(e["file"])]
    jobs = int(os.environ.get("JOBS") or os.cpu_count() or 1)
    faults, failed = [], []
    with tempfile.TemporaryDirectory() as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for file, ir, error in pool.map(lambda e: emit_ir(e, tmp), entries):
            if ir is None:
                failed.append(f"{file}: {error}")
                continue
            values = {}
            for function, value in scan(ir):
                values.setdefault(function, set()).add(value)
            faults += [(file, f, sorted(v)) for f, v in sorted(values.items())]
    for line in failed:
        print(f"cannot compile to LLVM text: {line}", file=sys.stderr)
    names = demangle([f for _, f, _ in faults])
    for (file, _, values), name in zip(faults, names):
        print(f"{file}: {name}: keeps stack addresses across a wait ({', '.join(values)}); "
              "build the value in a variable declared before the loop")
    if faults or failed:
        return 1
    print(f"{len(entries)} files with routines: no stack address kept across a wait")
    return 0


if __name__ == "__main__":
    sys.exit(main())
