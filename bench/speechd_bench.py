#!/usr/bin/python3
"""sd_mowa against espeak-ng's module, as a screen reader meets them.

Starts a PulseAudio and a speech-dispatcher of its own (its own runtime folder, configuration, socket
and module folder, with both modules), records the null sink's monitor, and measures:

  1. each module alone on the protocol: from the end of a SPEAK to its first AUDIO event, from a STOP
     to its 703 STOP, and its peak resident memory (VmHWM) once a 1 MB message has been begun and
     stopped;
  2. through the server, with the client library: from the client's speak() to the first loud sample
     on the sink, and from the client's stop() to the last one;
  3. the peak resident memory (VmHWM) of sd_mowa and of its mbrola after all of it.

A sample's time on the sink comes from the recording's clock: the monitor streams every sample in real
time, so the recording's start is the earliest (time read - samples read / rate) seen while it grows.

Usage: bench/speechd_bench.py SD_MOWA MOWA_CONF [ROUNDS]
"""

import array
import ctypes
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RATE = 16000
ESPEAK = '/usr/lib/speech-dispatcher-modules/sd_espeak-ng'
TEXT = 'Dzień dobry. Jak się masz?'
LONG = 'To jest długi tekst, który czyta się bardzo długo. ' * 40
DOCUMENT = 'Rozdział 12. W dniu 3.05.2026 r. przyszło 1250 osób, tj. o 15% więcej niż rok temu. ' * 12000


def end_with_us():
    """Run in a child before its program: it is sent SIGTERM when the script ends, even when killed."""
    ctypes.CDLL('libc.so.6', use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def median_and_best(values):
    return '%.1f ms median, %.1f ms best, %.1f ms worst' % (statistics.median(values), min(values), max(values))


class Module:
    """A module on the protocol alone, as the server drives it."""

    def __init__(self, program, config, env):
        self.process = subprocess.Popen([program, config], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=env, preexec_fn=end_with_us)
        self.buffer = b''
        self.send('INIT\n')
        self.read_until(b'299 OK')
        self.send('AUDIO\naudio_output_method=server\n.\n')
        self.read_until(b'203 OK AUDIO')

    def send(self, text):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def read_until(self, needle, timeout=20):
        """Reads until the needle is in what came, and returns the time it came."""
        end = time.monotonic() + timeout
        while needle not in self.buffer:
            ready, _, _ = select.select([self.process.stdout], [], [], max(0, end - time.monotonic()))
            if not ready:
                raise RuntimeError('no %r from the module' % needle)
            data = os.read(self.process.stdout.fileno(), 1 << 20)
            if not data:
                raise RuntimeError('the module ended')
            self.buffer += data
        at = time.monotonic()
        self.buffer = self.buffer[self.buffer.index(needle) + len(needle):]
        return at

    def speak(self, text, rate=0):
        self.send('SET\nrate=%d\npitch=0\npitch_range=0\nvolume=100\npunctuation_mode=none\nspelling_mode=off\n'
                  'cap_let_recogn=none\nvoice=female1\nlanguage=pl\nsynthesis_voice=NULL\n.\n' % rate)
        self.read_until(b'203 OK SETTINGS RECEIVED')
        self.send('SPEAK\n')
        self.read_until(b'202 OK')
        asked = time.monotonic()
        self.send('<speak>%s</speak>\n.\n' % text)
        return asked

    def quit(self):
        self.send('QUIT\n')
        self.process.wait(10)


def module_alone(program, config, env, rounds):
    module = Module(program, config, env)
    first, stop = [], []
    for _ in range(rounds):
        asked = module.speak(TEXT)
        first.append((module.read_until(b'705-AUDIO') - asked) * 1000)
        module.read_until(b'702 END')
    for _ in range(rounds):
        module.speak(LONG)
        module.read_until(b'705-AUDIO')
        time.sleep(0.2)
        stopped = time.monotonic()
        module.send('STOP\n')
        # The module keeps sending what it had made, up to its event.
        end = module.read_until(b'703 STOP')
        stop.append((end - stopped) * 1000)
    # A whole document in one message, as a client reading all of it may send: its first sound, then a
    # stop, and the module's peak memory with it.
    module.speak(DOCUMENT)
    module.read_until(b'705-AUDIO', timeout=60)
    module.send('STOP\n')
    module.read_until(b'703 STOP', timeout=60)
    document_peak = peak_memory([module.process.pid])
    module.quit()
    return first, stop, document_peak


class Servers:
    def __init__(self, sd_mowa, mowa_conf):
        self.root = tempfile.mkdtemp(prefix='mowa-speechd-bench-')
        self.processes = []
        run = os.path.join(self.root, 'run')
        conf = os.path.join(self.root, 'conf')
        modules = os.path.join(self.root, 'modules')
        self.logs = os.path.join(self.root, 'logs')
        for folder in (run, os.path.join(conf, 'modules'), modules, self.logs):
            os.makedirs(folder, mode=0o700)
        os.symlink(sd_mowa, os.path.join(modules, 'sd_mowa'))
        os.symlink(ESPEAK, os.path.join(modules, 'sd_espeak-ng'))
        shutil.copy(mowa_conf, os.path.join(conf, 'modules', 'mowa.conf'))
        shutil.copy('/etc/speech-dispatcher/modules/espeak-ng.conf', os.path.join(conf, 'modules'))
        self.socket = os.path.join(run, 'speechd.sock')
        with open(os.path.join(conf, 'speechd.conf'), 'w') as f:
            f.write('CommunicationMethod "unix_socket"\nSocketPath "%s"\nLogLevel 3\nLogDir "%s"\n'
                    'AudioOutputMethod "pulse"\nDefaultModule espeak-ng\nDefaultVolume 100\n' % (self.socket, self.logs))
        self.env = {'PATH': '/usr/bin:/bin', 'LANG': 'C.UTF-8', 'HOME': run, 'XDG_RUNTIME_DIR': run,
                    'PULSE_SERVER': 'unix:' + os.path.join(run, 'pulse', 'native'),
                    'SPEECHD_ADDRESS': 'unix_socket:' + self.socket}
        os.environ.update(self.env)
        self.start(['pulseaudio', '-n', '--daemonize=no', '--system=false', '--exit-idle-time=-1',
                    '--disallow-exit', '--use-pid-file=no', '--load=module-native-protocol-unix',
                    '--load=module-null-sink sink_name=mowa_bench rate=16000 channels=1'], 'pulse.log')
        self.wait_for(os.path.join(run, 'pulse', 'native'))
        self.server = self.start(['speech-dispatcher', '-s', '-t', '0', '-C', conf, '-m', modules, '-S', self.socket,
                                  '-P', os.path.join(run, 'speechd.pid'), '-L', self.logs], 'speechd.out')
        self.wait_for(self.socket)

    def start(self, argv, log):
        with open(os.path.join(self.logs, log), 'w') as out:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       env=self.env, preexec_fn=end_with_us)
        self.processes.append(process)
        return process

    @staticmethod
    def wait_for(path):
        end = time.monotonic() + 20
        while not os.path.exists(path):
            if time.monotonic() > end:
                raise RuntimeError('%s did not appear' % path)
            time.sleep(0.01)

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class Recording:
    """The sink's monitor, recorded, with the wall time of each of its samples."""

    def __init__(self, servers):
        self.path = os.path.join(servers.root, 'recording.raw')
        if os.path.exists(self.path):
            os.remove(self.path)
        self.recorder = subprocess.Popen(['parec', '--raw', '--format=s16le', '--channels=1', '--rate=%d' % RATE,
                                          '--latency-msec=5', '-d', 'mowa_bench.monitor', self.path],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         preexec_fn=end_with_us)
        self.origin = float('inf')
        self.running = True
        self.watcher = threading.Thread(target=self.watch)
        self.watcher.start()
        while self.origin == float('inf'):
            time.sleep(0.01)
        time.sleep(0.3)

    def watch(self):
        while self.running:
            try:
                samples = os.stat(self.path).st_size // 2
            except FileNotFoundError:
                samples = 0
            now = time.monotonic()
            if samples > 0:
                self.origin = min(self.origin, now - samples / RATE)
            time.sleep(0.001)

    def finish(self):
        self.running = False
        self.watcher.join()
        self.recorder.send_signal(signal.SIGINT)
        self.recorder.wait(5)
        samples = array.array('h')
        with open(self.path, 'rb') as f:
            samples.frombytes(f.read())
        return samples

    def time_of(self, index):
        return self.origin + index / RATE


def loud(samples, after_index):
    first = last = None
    for i in range(after_index, len(samples)):
        if abs(samples[i]) > 500:
            if first is None:
                first = i
            last = i
    return first, last


synthesiser_peaks = []


def through_server(servers, module, rounds):
    import speechd
    client = speechd.SSIPClient('mowa-bench')
    client.set_output_module(module)
    client.set_language('pl')
    first, stop = [], []
    for _ in range(rounds):
        recording = Recording(servers)
        done = threading.Event()
        asked = time.monotonic()
        client.speak(TEXT, callback=lambda kind, **_: done.set(), event_types=(speechd.CallbackType.END,))
        done.wait(20)
        time.sleep(0.3)
        samples = recording.finish()
        start, _ = loud(samples, int((asked - recording.origin) * RATE))
        if start is not None:
            first.append((recording.time_of(start) - asked) * 1000)
    for _ in range(rounds):
        recording = Recording(servers)
        client.speak(LONG)
        time.sleep(1.5)
        for module in children_named(servers.server.pid, 'sd_mowa'):
            synthesiser_peaks.extend(peak_memory(children_named(module, 'mbrola')))
        stopped = time.monotonic()
        client.stop()
        time.sleep(1.0)
        samples = recording.finish()
        _, end = loud(samples, 0)
        if end is not None:
            # Stopped in a pause between words, the sound had already ended: no time at all.
            stop.append(max(0.0, (recording.time_of(end) - stopped) * 1000))
    client.close()
    return first, stop


def children_named(parent, name):
    """The pids of the processes named `name` whose parent is `parent`."""
    found = []
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open('/proc/%s/status' % pid) as f:
                status = dict(line.split(':', 1) for line in f if ':' in line)
        except OSError:
            continue
        if status.get('Name', '').strip() == name and int(status.get('PPid', '0')) == parent:
            found.append(int(pid))
    return found


def peak_memory(pids):
    """VmHWM of each process of `pids` still there, in MB."""
    peaks = []
    for pid in pids:
        try:
            with open('/proc/%d/status' % pid) as f:
                status = dict(line.split(':', 1) for line in f if ':' in line)
        except OSError:
            continue
        peaks.append(int(status['VmHWM'].split()[0]) / 1024)
    return peaks


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    sd_mowa, mowa_conf = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    print('machine: %d cores; %d rounds each' % (os.cpu_count(), rounds))
    servers = Servers(sd_mowa, mowa_conf)
    try:
        env = dict(servers.env)
        for name, program, config in (('espeak-ng', ESPEAK, '/etc/speech-dispatcher/modules/espeak-ng.conf'),
                                      ('mowa', sd_mowa, mowa_conf)):
            first, stop, document_peak = module_alone(program, config, env, rounds)
            print('%-9s alone:  SPEAK to its first AUDIO event: %s' % (name, median_and_best(first)))
            print('%-9s alone:  STOP to its last event:         %s' % (name, median_and_best(stop)))
            print('%-9s alone:  peak resident memory after a %.1f MB message: %.1f MB' % (
                name, len(DOCUMENT.encode()) / 1e6, max(document_peak, default=0)))
        for name in ('espeak-ng', 'mowa'):
            first, stop = through_server(servers, name, rounds)
            print('%-9s server: speak() to the first sound:     %s' % (name, median_and_best(first)))
            print('%-9s server: stop() to the last sound:       %s' % (name, median_and_best(stop)))
        server = servers.server.pid
        print('peak resident memory: sd_mowa %s MB (sd_espeak-ng %s MB); mbrola at most %.1f MB' % (
            ', '.join('%.1f' % m for m in peak_memory(children_named(server, 'sd_mowa'))),
            ', '.join('%.1f' % m for m in peak_memory(children_named(server, 'sd_espeak-ng'))),
            max(synthesiser_peaks, default=0)))
    finally:
        servers.stop()
    return 0


if __name__ == '__main__':
    sys.exit(main())
