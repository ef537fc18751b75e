"""DOSBox as the DOS suite (run_tests.py) and the DOS benchmark
(bench/dos/run.py) start it: headless, on one machine (16 MB, the dynamic
core at full speed, no sound), so that the benchmark times the machine the
suite checks; the benchmark also sets other paces of the processor."""

import os
import subprocess

CONF = """\
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=dynamic
cycles={cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
"""


def run(work, mounts, batch, limit, output=subprocess.DEVNULL, cycles="max"):
    """Runs one DOSBox session: the `mounts` (DOSBox commands such as
    "mount c DIR"), then on C: `call batch` where one is given, then exit;
    at most `limit` seconds (status 124 past it). DOSBox's configuration
    and its $HOME are in `work`. What it prints goes to `output`. `cycles`
    is the processor's pace as DOSBox's cycles setting takes it ("max",
    "fixed 50000"). Returns the completed process."""
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as out:
        out.write(CONF.format(cycles=cycles))
    # DOSBox writes its own configuration into $HOME: the work folder.
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=work)
    commands = list(mounts) + ["c:"] + ([f"call {batch}"] if batch else []) + ["exit"]
    command = ["timeout", "-k", "5", str(limit), "dosbox", "-conf", conf]
    for each in commands:
        command += ["-c", each]
    return subprocess.run(command, stdin=subprocess.DEVNULL, stdout=output,
                          stderr=subprocess.STDOUT, env=environment)
