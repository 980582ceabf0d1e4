#!/usr/bin/python3
"""A demo packed as one web page, played in headless Chromium from disk: the page's test mode
gives the frames and the music brontavel-render gives for the same seed, the page starts, takes keys, ends
on the demo's quit key and fits a phone and a desktop window. It prints what it measures: the
page's size, its first-frame time and the frames it draws per second.

usage: page_test.py --pack PROGRAM --render PROGRAM --demos FOLDER [--screenshots FOLDER]
"""
import argparse
import base64
import functools
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ARGS = None
SEED = 7
FRAMES = 1000  # 10 s at the demos' 100 frames/s
COMPARED_EVERY = 50  # render frames decoded in Python; the page's checksum of each is compared
MUSIC_SECONDS = 3


def wait_for(condition, timeout=120, what='the condition'):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f'timed out waiting for {what}')


def png_rgb_checksum(path):
    """CRC-32 of a PNG's pixels as red, green, blue bytes: what the page reports per frame."""
    with open(path, 'rb') as file:
        data = file.read()
    at, idat, width, height = 8, b'', 0, 0
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert (depth, colour) == (8, 2), f'{path}: not 8-bit RGB'
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    previous = bytearray(stride)
    crc = 0
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(3, stride):
                row[i] = (row[i] + row[i - 3]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - 3] if i >= 3 else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - 3] if i >= 3 else 0
                b, c = previous[i], previous[i - 3] if i >= 3 else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        crc = zlib.crc32(row, crc)
        previous = row
    return crc


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='brontavel-web-page-')
        cls.pages = {}
        for demo in ('default', 'showcase'):
            page = os.path.join(cls.work, demo + '.html')
            packed = subprocess.run([ARGS.pack, os.path.join(ARGS.demos, demo, 'demo.toml'),
                                     '-o', page], capture_output=True, text=True)
            assert packed.returncode == 0, packed.stderr
            cls.pages[demo] = page
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--window-size=1920,1080',
                 '--autoplay-policy=no-user-gesture-required',
                 '--user-data-dir=' + os.path.join(cls.work, 'profile')]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium's sandbox refuses to run as root
        for flag in flags:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
        cls.browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.work, ignore_errors=True)

    def open(self, demo, fragment=''):
        self.browser.get('about:blank')  # a new fragment alone would not load the page again
        self.browser.get('file://' + self.pages[demo] + fragment)
        self.browser.get_log('performance')  # what loading the page asked for, dropped

    def status(self):
        return self.browser.execute_script('return window.brontavel && window.brontavel.status')

    def requests_after_load(self):
        return [entry for entry in self.browser.get_log('performance')
                if '"Network.requestWillBeSent"' in entry['message']]

    def screenshot(self, name):
        if ARGS.screenshots:
            os.makedirs(ARGS.screenshots, exist_ok=True)
            self.browser.save_screenshot(os.path.join(ARGS.screenshots, name))

    def test_test_mode_frames_equal_the_renders(self):
        for demo in ('default', 'showcase'):
            with self.subTest(demo=demo):
                self.open(demo, f'#test&seed={SEED}&frames={FRAMES}')
                status = wait_for(lambda: (self.status() or {}).get('ended') and self.status(),
                                  timeout=600, what=f'{demo}: the test run to end')
                self.assertEqual(status['ended'], 'ended')
                checksums = status['checksums']
                self.assertEqual(len(checksums), FRAMES)
                frames = os.path.join(self.work, demo + '-frames')
                rendered = subprocess.run(
                    [ARGS.render, self.pages[demo], '--seed', str(SEED), '--frames', str(FRAMES),
                     '--every', str(COMPARED_EVERY), '--out', frames, '--quiet',
                     '--wav', os.path.join(self.work, demo + '.wav')],
                    capture_output=True, text=True)
                self.assertEqual(rendered.returncode, 0, rendered.stderr)
                differing = []
                for frame in range(0, FRAMES, COMPARED_EVERY):
                    expected = png_rgb_checksum(os.path.join(frames, f'frame-{frame:06d}.png'))
                    if checksums[frame] != expected:
                        differing.append(frame)
                print(f'{demo}: {FRAMES // COMPARED_EVERY - len(differing)} of '
                      f'{FRAMES // COMPARED_EVERY} compared frames equal the render\'s; '
                      f'differing: {differing}', file=sys.stderr)
                self.assertEqual(differing, [])
                # The music the page made, as the render wrote it after its 44-byte header.
                music = base64.b64decode(self.browser.execute_script(
                    f'const all = window.brontavel.captured;'
                    f'const bytes = new Uint8Array({MUSIC_SECONDS * 44100 * 4});'
                    f'let at = 0;'
                    f'for (const chunk of all) {{'
                    f'  const part = new Uint8Array(chunk.buffer).subarray(0, bytes.length - at);'
                    f'  bytes.set(part, at); at += part.length; if (at >= bytes.length) break; }}'
                    f'let text = ""; for (const b of bytes) text += String.fromCharCode(b);'
                    f'return btoa(text)'))
                with open(os.path.join(self.work, demo + '.wav'), 'rb') as wav:
                    expected = wav.read()[44:44 + len(music)]
                self.assertEqual(len(expected), len(music))
                self.assertGreater(max(abs(v) for (v,) in struct.iter_unpack('<h', music)), 1000)
                self.assertTrue(music == expected, f'{demo}: the page\'s first {MUSIC_SECONDS} s '
                                'of music differ from the render\'s')
                self.assertEqual(self.requests_after_load(), [])

    def test_page_starts_takes_keys_and_ends_on_the_quit_key(self):
        self.browser.set_window_size(1920, 1080)
        started = time.monotonic()
        self.open('default')
        wait_for(lambda: (self.status() or {}).get('frames', 0) > 0, what='the first frame')
        notice = self.browser.find_element(By.ID, 'notice')
        self.assertIn('for sound', notice.text)
        # The page's clock starts as the page begins to load.
        first = self.status()['firstFrameMs']
        print(f'default: first frame {first:.0f} ms after the page began loading '
              f'({(time.monotonic() - started) * 1000:.0f} ms as the test saw it)', file=sys.stderr)
        canvas = self.browser.find_element(By.ID, 'screen')
        # The first key only turns the sound on: the demo goes on.
        ActionChains(self.browser).send_keys(Keys.SPACE).perform()
        wait_for(lambda: 'for sound' not in notice.text, what='the sound to be asked for')
        self.assertEqual(notice.text, '')  # not "This browser gives the page no sound"
        before = self.status()['frames']
        # The worklet plays the music.
        wait_for(lambda: self.status()['soundPeak'] > 1000, timeout=30, what='the music to sound')
        # The music can sound before the next frame is drawn: the frames go on, soon.
        wait_for(lambda: self.status()['frames'] > before, timeout=30,
                 what='the demo to go on after the key')
        self.assertIsNone(self.status()['ended'])
        self.screenshot('desktop-1920x1080.png')
        # The default demo's quit key is the left mouse button.
        ActionChains(self.browser).click(canvas).perform()
        status = wait_for(lambda: self.status()['ended'] and self.status(), timeout=30,
                          what='the quit key to end the demo')
        self.assertEqual(status['ended'], 'ended')
        self.assertIn('ended', notice.text)
        self.screenshot('ended.png')
        self.assertEqual(self.requests_after_load(), [])

    def test_pack_refuses_a_movie_logo_and_warns_of_a_foreign_library(self):
        demo = os.path.join(self.work, 'changed')
        shutil.copytree(os.path.join(ARGS.demos, 'showcase'), demo)
        description = os.path.join(demo, 'demo.toml')
        with open(description) as file:
            original = file.read()
        clip = os.path.join(demo, 'clip.gif')
        made = subprocess.run([ARGS.render, self.pages['default'], '--seed', '1', '--frames', '4',
                               '--video', clip, '--quiet'], capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stderr)
        movie = original.replace('movie = false\ndata = "logo.png"', 'movie = true\ndata = "clip.gif"')
        self.assertNotEqual(movie, original)
        with open(description, 'w') as file:
            file.write(movie)
        page = os.path.join(self.work, 'movie.html')
        refused = subprocess.run([ARGS.pack, description, '-o', page], capture_output=True, text=True)
        self.assertEqual(refused.returncode, 2)
        self.assertIn('velqlg0.movie', refused.stderr)
        self.assertIn('plays no movies', refused.stderr)
        self.assertFalse(os.path.exists(page))
        # The same demo as a player plays its movie.
        player = os.path.join(self.work, 'movie-player')
        packed = subprocess.run([ARGS.pack, description, '-o', player], capture_output=True, text=True)
        self.assertEqual(packed.returncode, 0, packed.stderr)

        # A player library that is not this project's own, one byte of its DOS stub changed.
        with open(description, 'w') as file:
            file.write(original)
        library = os.path.join(demo, [line.split('"')[1] for line in original.splitlines()
                                      if line.startswith('image = ')][0])
        with open(library, 'rb') as file:
            image = bytearray(file.read())
        at = image.index(b'This program')
        image[at] = ord('t')
        checksum = struct.unpack_from('<I', image, 0x3C)[0] + 88
        image[checksum:checksum + 4] = bytes(4)  # the pack sums it again
        with open(library, 'wb') as file:
            file.write(image)
        warned = subprocess.run([ARGS.pack, description, '-o', page], capture_output=True, text=True)
        self.assertEqual(warned.returncode, 0, warned.stderr)
        self.assertIn('velqmdl.image', warned.stderr)
        self.assertIn('plays without music', warned.stderr)
        self.assertNotIn('velqspc', warned.stderr)
        self.assertNotIn('velqmdl', subprocess.run(
            [ARGS.pack, os.path.join(ARGS.demos, 'showcase', 'demo.toml'), '-o', page],
            capture_output=True, text=True).stderr)

    def test_dump_reads_the_page_as_the_player(self):
        player = os.path.join(self.work, 'default-player')
        packed = subprocess.run([ARGS.pack, os.path.join(ARGS.demos, 'default', 'demo.toml'),
                                 '-o', player], capture_output=True, text=True)
        self.assertEqual(packed.returncode, 0, packed.stderr)
        dumps = {}
        for name, source in (('page', self.pages['default']), ('player', player)):
            folder = os.path.join(self.work, 'dump-' + name)
            dumped = subprocess.run([ARGS.pack, '--dump', source, folder], capture_output=True,
                                    text=True)
            self.assertEqual(dumped.returncode, 0, dumped.stderr)
            files = {}
            for entry in sorted(os.listdir(folder)):
                with open(os.path.join(folder, entry), 'rb') as file:
                    files[entry] = file.read().replace(os.path.basename(source).encode(), b'SOURCE')
            dumps[name] = files
        self.assertEqual(sorted(dumps['page']), sorted(dumps['player']))
        for entry in dumps['page']:
            self.assertEqual(dumps['page'][entry], dumps['player'][entry], entry)

    def test_served_page_asks_for_nothing_after_itself(self):
        asked = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *arguments):
                asked.append(self.path)

        server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=self.work))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            self.browser.get('about:blank')
            self.browser.get(f'http://127.0.0.1:{server.server_address[1]}/default.html')
            wait_for(lambda: (self.status() or {}).get('frames', 0) > 0, what='the first frame')
            ActionChains(self.browser).send_keys(Keys.SPACE).perform()
            wait_for(lambda: self.status()['soundPeak'] > 1000, timeout=30,
                     what='the music to sound')
        finally:
            server.shutdown()
            server.server_close()
        self.assertEqual(asked, ['/default.html'])

    def test_page_fits_a_phone_and_a_desktop(self):
        for width, height in ((390, 844), (1920, 1080)):
            with self.subTest(size=f'{width}x{height}'):
                self.browser.set_window_size(width, height)
                self.open('showcase')
                wait_for(lambda: (self.status() or {}).get('frames', 0) > 0,
                         what='the first frame')
                box = self.browser.execute_script(
                    'const box = document.getElementById("screen").getBoundingClientRect();'
                    'return [box.left, box.top, box.width, box.height, innerWidth, innerHeight]')
                left, top, shown_width, shown_height, inner_width, inner_height = box
                self.assertGreaterEqual(left, 0)
                self.assertGreaterEqual(top, 0)
                self.assertLessEqual(left + shown_width, inner_width + 1)
                self.assertLessEqual(top + shown_height, inner_height + 1)
                # Filling the narrower side, its 4:3 kept.
                self.assertTrue(abs(shown_width - inner_width) <= 1 or
                                abs(shown_height - inner_height) <= 1)
                self.assertAlmostEqual(shown_width / shown_height, 640 / 480, delta=0.02)
                button = self.browser.find_element(By.ID, 'fullscreen')
                self.assertTrue(button.is_displayed())
                time.sleep(3)
                rate = self.browser.execute_script(
                    'const s = window.brontavel.status;'
                    'return s.frames / ((performance.now() - s.firstFrameMs) / 1000)')
                print(f'showcase at {width}x{height}: {rate:.1f} frames drawn per second',
                      file=sys.stderr)
                self.screenshot(f'showcase-{width}x{height}.png')


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--pack', required=True)
    parser.add_argument('--render', required=True)
    parser.add_argument('--demos', required=True)
    parser.add_argument('--screenshots')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
