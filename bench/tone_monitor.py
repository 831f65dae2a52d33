#!/usr/bin/env python3
"""What px-beep sounds like to a listener: its tones recorded from a PulseAudio sink's monitor.

usage: tone_monitor.py PX_BEEP [--rounds N (5)] [--rig DIR (/work/shared/sound-rig)]

Starts the sound rig's headless PulseAudio (start-pulse.sh: a null sink that plays in real time),
routes px-beep's ALSA "default" to it (asound-rig.conf, RIG_SLAVE=rigpulse) and records the sink's
monitor with parec. Every block parec hands over is timestamped on arrival; the earliest arrival
less the block's length places the recording on the system clock when the sink rendered it (a
late block only makes it look later). A sink renders ahead of what it plays by its latency, as a
card does; what is heard is that much later, so the sink's latency (pactl, sampled while the tone
plays, the largest seen) is added.

Each round runs two scenes, the answers written to px-beep's standard input (a pipe):
  typed ahead  "440\\n1000\\n440\\n" at once, "0\\n" 3.6 s later. On the monitor: the tones'
               length and gaps (half-amplitude crossings), where the pitch changes, and for each
               request that waited (its prompt came back late) when the wait ended against the
               heard end of the tone it waited for: at most 50 ms before. (Of two answers typed
               at once the second may go in before the first tone has begun, without a wait; the
               third always waits.)
  cut          "440\\n", then "0\\n" 0.5 s later: from the write of "0" to the start of silence
               on the monitor (below -60 dBFS for at least 1 ms, to the end): at most 20 ms.
  stop         "440\\n", then SIGTSTP 0.5 s later (px-beep in a process group of its own, as a
               shell's job), SIGCONT 0.4 s after that, then "0\\n": from the stop to the start
               of silence on the monitor; the tone is not taken up again after the continue.
Also Enter to the first audible sample on the monitor. Prints each round and median [min-max].
Needs Debian's pulseaudio, pulseaudio-utils and libasound2-plugins.
"""
import argparse, array, os, shutil, signal, statistics, subprocess, sys, tempfile, threading, time

RATE = 48000
AMPLITUDE = 8000
PROMPT = b"Please enter the tone you desire, or 0 to quit: "
TONE_S = 600 * 2048 / 1193182
QUIET = 32768 / 1000  # -60 dBFS


def read_timestamped(pipe, on_block):
    """Reads `pipe` on a thread of its own, calling on_block(bytes, arrival time) for each block."""
    def read():
        while True:
            block = os.read(pipe.fileno(), 4096)
            now = time.monotonic()
            if not block:
                return
            on_block(block, now)
    thread = threading.Thread(target=read, daemon=True)
    thread.start()
    return thread


class Monitor:
    """parec on the rig's monitor; samples with the system-clock time of sample 0."""

    def __init__(self, server):
        self.proc = subprocess.Popen(
            ["parec", "--server=" + server, "-d", "rig.monitor", "--raw", "--rate=%d" % RATE,
             "--channels=1", "--format=s16le", "--latency-msec=5"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.origin = None  # system-clock seconds of sample 0
        self.thread = read_timestamped(self.proc.stdout, self._block)

    def _block(self, block, now):
        self.data += block
        start = now - (len(self.data) // 2) / RATE
        self.origin = start if self.origin is None else min(self.origin, start)

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait()
        self.thread.join()
        samples = array.array("h")
        samples.frombytes(bytes(self.data[: len(self.data) // 2 * 2]))
        return samples, self.origin


def sink_latency(server):
    """The sink's current latency in seconds, as pactl reports it."""
    out = subprocess.run(["pactl", "--server=" + server, "list", "sinks"], capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Latency:"):
            return int(line.split()[1]) / 1e6
    return 0.0


def crossings(s, lo, hi):
    """Positions where |s| passes half the amplitude: (first, last), interpolated."""
    half = AMPLITUDE / 2
    first = last = None
    for i in range(max(lo, 1), min(hi, len(s))):
        a, b = abs(s[i - 1]) - half, abs(s[i]) - half
        if (a < 0) != (b < 0):
            at = i - 1 + a / (a - b)
            first = at if first is None else first
            last = at
    return first, last


def longest_quiet(s, lo, hi):
    longest = run = 0
    for i in range(lo, hi):
        run = run + 1 if abs(s[i]) < AMPLITUDE / 4 else 0
        longest = max(longest, run)
    return longest


def pitch_change(s, lo, hi):
    """The first rising zero crossing after which periods are shorter than 80 samples."""
    ups = [i for i in range(lo + 1, hi) if s[i - 1] < 0 <= s[i]]
    for a, b in zip(ups, ups[1:]):
        if b - a < 80:
            return a
    return None


def silent_from(s, lo):
    """First index from which every sample is below -60 dBFS."""
    i = len(s)
    while i > lo and abs(s[i - 1]) < QUIET:
        i -= 1
    return i


class PxBeep:
    def __init__(self, program, env):
        # A process group of its own whose parent is in another group of the session, as a
        # shell's job: a stop signal to an orphaned group would be dropped.
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=env, process_group=0)
        self.prompts = []  # system-clock times at which a prompt had come
        self.out = bytearray()
        self.thread = read_timestamped(self.proc.stdout, self._block)

    def _block(self, block, now):
        before = self.out.count(PROMPT)
        self.out += block
        self.prompts += [now] * (self.out.count(PROMPT) - before)

    def type(self, text):
        self.proc.stdin.write(text)
        self.proc.stdin.flush()
        return time.monotonic()

    def wait_prompts(self, n, limit=3.0):
        end = time.monotonic() + limit
        while len(self.prompts) < n and time.monotonic() < end:
            time.sleep(0.001)

    def finish(self):
        self.proc.stdin.close()
        self.proc.wait()
        self.thread.join()


def type_zero(px):
    return px.type(b"0\n")


def stop_and_continue(px):
    """SIGTSTP, SIGCONT 0.4 s later, then "0"; the time of the stop."""
    stopped = time.monotonic()
    px.proc.send_signal(signal.SIGTSTP)
    time.sleep(0.4)
    px.proc.send_signal(signal.SIGCONT)
    time.sleep(0.1)
    px.type(b"0\n")
    return stopped


class Take:
    """One recorded run: `answers` typed at once, `ending` (by default "0") `seconds` later."""

    def __init__(self, program, env, server, answers, seconds, ending=type_zero):
        mon = Monitor(server)
        time.sleep(0.3)
        self.px = PxBeep(program, env)
        self.px.wait_prompts(1)
        time.sleep(0.2)
        self.enter = self.px.type(answers)
        self.latency = 0.0
        end = self.enter + seconds
        while time.monotonic() + 0.3 < end:
            time.sleep(0.2)
            self.latency = max(self.latency, sink_latency(server))
        time.sleep(max(0.0, end - time.monotonic()))
        self.zero = ending(self.px)
        self.px.finish()
        time.sleep(0.3)
        self.s, origin = mon.stop()
        self.origin = origin + self.latency
        self.first, self.last = crossings(self.s, self.index(self.enter) - RATE // 10, len(self.s))

    def index(self, t):
        return int((t - self.origin) * RATE)

    def time(self, i):
        return self.origin + i / RATE

    def common(self):
        return {"sink latency, ms": self.latency * 1e3,
                "enter to heard": (self.time(self.first) - self.enter) * 1e3}


def scene_typed_ahead(program, env, server):
    take = Take(program, env, server, b"440\n1000\n440\n", 3.6)
    s, first, last = take.s, take.first, take.last
    if first is None:
        return None
    join = pitch_change(s, int(first) + 100, int(last))
    # A prompt that came back late ended a request's wait; the tone it waited for ends nearest.
    heard_ends = [take.time(first) + k * TONE_S for k in (1, 2, 3)]
    waits = [p for p in take.px.prompts if p - take.enter > 0.1]
    early = [min(heard_ends, key=lambda e: abs(e - p)) - p for p in waits]
    return dict(take.common(), **{
        "prompts after Enter, ms": [round((p - take.enter) * 1e3, 1) for p in take.px.prompts],
        "sound, s": (last - first) / RATE,
        "longest quiet run inside, samples": longest_quiet(s, int(first) + 2, int(last) - 2),
        "first pitch change after onset, s": (join - first) / RATE if join else float("nan"),
        "wait end before heard end, ms (latest wait)": max(early) * 1e3 if early else float("nan"),
    })


def scene_cut(program, env, server):
    take = Take(program, env, server, b"440\n", 0.5)
    if take.first is None:
        return None
    quiet = silent_from(take.s, int(take.first))
    return dict(take.common(), **{"cut: 0 to silence, ms": (take.time(quiet) - take.zero) * 1e3})


def scene_stop(program, env, server):
    take = Take(program, env, server, b"440\n", 0.5, ending=stop_and_continue)
    if take.first is None:
        return None
    quiet = silent_from(take.s, int(take.first))
    return dict(take.common(), **{"stop to silence, ms": (take.time(quiet) - take.zero) * 1e3})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--rig", default="/work/shared/sound-rig")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tone-monitor-")
    pulse = subprocess.Popen(["sh", os.path.join(args.rig, "start-pulse.sh"), work],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = "unix:" + os.path.join(work, "native")
    try:
        for _ in range(50):
            if subprocess.run(["pactl", "--server=" + server, "info"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        env = dict(os.environ)
        env.pop("PULSE_SERVER", None)
        env.update(ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" +
                   os.path.join(args.rig, "asound-rig.conf"),
                   RIG_SLAVE="rigpulse", RIG_PULSE=server,
                   RIG_CAPTURE=os.path.join(work, "tap.raw"))
        figures = {}
        for r in range(args.rounds):
            for scene in (scene_typed_ahead, scene_cut, scene_stop):
                result = scene(args.program, env, server)
                print("round %d %s: %s" % (r + 1, scene.__name__[6:], "no sound" if result is None
                      else ", ".join("%s %s" % (k, v if isinstance(v, list) else "%.4g" % v)
                                     for k, v in result.items())), flush=True)
                for k, v in (result or {}).items():
                    if isinstance(v, list):
                        continue
                    figures.setdefault(scene.__name__[6:] + ": " + k, []).append(v)
        print()
        for k, v in figures.items():
            print("%-60s median %9.4g [%.4g - %.4g]" % (k, statistics.median(v), min(v), max(v)))
    finally:
        pulse.terminate()
        pulse.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
