#!/usr/bin/env python3
"""The real app's cost at rest and in motion, and its memory over many games.

usage: app_bench.py MEMORY_GAME [--quick]

In a window under a virtual display (Xvfb), for each renderer the app can use:
  - idle: the game-play screen with no input, CPU over 30 s (goal: at most 1 % of a core);
  - animating: a card tapped every half second for 30 s, CPU and frames presented;
  - peak memory of the windowed session (goal: at most 80 MB for the renderer picked by
    default) and the time from start to the first drawn frame (goal: under 150 ms).
Headless: resident memory after 20 games and after 2,000 (goal: within 1 MB).
--quick shortens every phase (a smoke run of the script itself).
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GAME = sys.argv[1] if len(sys.argv) > 1 else "build-bench/app/memory-game"
QUICK = "--quick" in sys.argv
MEASURE = 5 if QUICK else 30
WARM = 6  # splash, login, the game-play screen's fade, the deal and its face-up preview
GAMES_FEW, GAMES_MANY = (2, 6) if QUICK else (20, 2000)
TICK = os.sysconf("SC_CLK_TCK")
RENDERERS = [("default", None), ("software", "software"), ("opengl", "opengl"), ("opengles2", "opengles2")]


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def start_display():
    for n in range(90, 200):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return xvfb, f":{n}"
            time.sleep(0.1)
        xvfb.kill()
    sys.exit("no free display for Xvfb")


def sign_up(data):
    """A returning player: later runs go from the splash straight to the game-play screen."""
    script = "wait 3\ntap Avatar1\ntype Bench\ntap ConfirmButton\nwait 4\ntap TutorialCloseButton\nwait 0.5\nquit\n"
    r = subprocess.run([GAME, "--headless", "--data-dir", data, "--seed", "7", "--script", "-"], input=script,
                       capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        sys.exit("sign-up failed: " + r.stderr[-500:])


def windowed(display, data, driver, script=None):
    env = dict(os.environ, DISPLAY=display)
    env.pop("SDL_RENDER_DRIVER", None)
    if driver:
        env["SDL_RENDER_DRIVER"] = driver
    args = [GAME, "--data-dir", data, "--seed", "7"] + (["--script", "-"] if script is not None else [])
    err = tempfile.TemporaryFile(mode="w+")
    app = subprocess.Popen(args, env=env, stdin=subprocess.PIPE if script is not None else None,
                           stdout=subprocess.PIPE if script is not None else subprocess.DEVNULL, stderr=err,
                           text=True)
    return app, err


def log_of(err):
    err.seek(0)
    return err.read()


def run_idle(display, data, driver):
    app, err = windowed(display, data, driver)
    time.sleep(WARM)
    t0, c0 = time.monotonic(), cpu_ticks(app.pid)
    time.sleep(MEASURE)
    t1, c1 = time.monotonic(), cpu_ticks(app.pid)
    peak = status_kb(app.pid, "VmHWM")
    app.send_signal(signal.SIGTERM)
    app.wait(timeout=30)
    log = log_of(err)
    first = re.search(r"First frame drawn (\d+) ms", log)
    renderer = re.search(r"Renderer ([^\n]*)", log)
    return {"cpu": 100.0 * (c1 - c0) / TICK / (t1 - t0), "peakKb": peak,
            "firstMs": int(first.group(1)) if first else None,
            "renderer": renderer.group(1) if renderer else "?"}


def read_state(app):
    while True:
        line = app.stdout.readline()
        if not line:
            return None
        if line.startswith("STATE "):
            return json.loads(line[6:])


def run_animating(display, data, driver):
    app, err = windowed(display, data, driver, script="")
    app.stdin.write(f"wait {WARM}\ndump\n")
    app.stdin.flush()
    s0 = read_state(app)
    t0, c0 = time.monotonic(), cpu_ticks(app.pid)
    taps = int(MEASURE * 2)
    for i in range(taps):  # one flip every half second (taps on open or cleared cards do nothing)
        app.stdin.write(f"tapcell {(i * 7) % 20}\nwait 0.5\n")
    app.stdin.write("dump\n")
    app.stdin.flush()
    s1 = read_state(app)
    t1, c1 = time.monotonic(), cpu_ticks(app.pid)
    peak = status_kb(app.pid, "VmHWM")
    app.stdin.write("quit\n")
    app.stdin.close()
    app.wait(timeout=30)
    frames = s1["frames"]["presented"] - s0["frames"]["presented"]
    return {"cpu": 100.0 * (c1 - c0) / TICK / (t1 - t0), "fps": frames / (t1 - t0), "frames": frames,
            "peakKb": peak}


def headless_memory(data):
    app = subprocess.Popen([GAME, "--headless", "--data-dir", data, "--seed", "7", "--script", "-"],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    games, last_timer, rss = 0, None, {}
    t0 = time.monotonic()
    while games < GAMES_MANY:
        app.stdin.write("wait 10\ndump\n")  # a game lasts 47 s: its countdown is seen falling
        app.stdin.flush()
        s = read_state(app)
        if s is None:
            sys.exit("the headless app ended early")
        timer = s["hud"]["timer"]
        if last_timer is not None and timer > last_timer:  # a new deal
            games += 1
            if games == GAMES_FEW:
                rss["few"] = status_kb(app.pid, "VmRSS")
        last_timer = timer
        if s["ads"]["showing"]:
            app.stdin.write("tap AdCloseButton\n")
        if "RateUsWindow" in s["windows"]:
            app.stdin.write("tap RateLaterButton\n")
    rss["many"] = status_kb(app.pid, "VmRSS")
    app.stdin.write("quit\n")
    app.stdin.close()
    app.wait(timeout=60)
    return rss, time.monotonic() - t0


def main():
    if not shutil.which("Xvfb"):
        sys.exit("Xvfb is not installed (scripts/install-deps.sh installs it)")
    work = tempfile.mkdtemp(prefix="memory-app-bench-")
    xvfb, display = start_display()
    try:
        data = os.path.join(work, "window")
        sign_up(data)
        print(f"window 540x960 on Xvfb {display}; idle and animating phases of {MEASURE} s")
        print(f"{'renderer':<10} {'drawn with':<44} {'idle CPU':>9} {'anim CPU':>9} {'anim fps':>9} "
              f"{'peak MB':>8} {'1st frame':>10}")
        for name, driver in RENDERERS:
            idle = run_idle(display, data, driver)
            anim = run_animating(display, data, driver)
            peak = max(idle["peakKb"], anim["peakKb"]) / 1024
            print(f"{name:<10} {idle['renderer'][:44]:<44} {idle['cpu']:>8.2f}% {anim['cpu']:>8.1f}% "
                  f"{anim['fps']:>9.1f} {peak:>8.1f} {idle['firstMs']!s:>7} ms", flush=True)
        rss, seconds = headless_memory(os.path.join(work, "window"))
        print(f"headless: RSS after {GAMES_FEW} games {rss['few'] / 1024:.1f} MB, after {GAMES_MANY} games "
              f"{rss['many'] / 1024:.1f} MB (difference {(rss['many'] - rss['few']) / 1024:+.2f} MB; "
              f"{seconds:.0f} s)")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
