#!/usr/bin/python3
"""The studio's page in a real browser: headless Chromium driven through chromedriver opens
the page of a running brontavel-studio, sees the preview play, types a scroll text, enters a
value the pack refuses, drags a schedule bar, downloads the player and renders it headless.
It also measures what the page shows: the edit-to-preview latency and the frame rate.

usage: browser_test.py --studio PROGRAM --render PROGRAM --demo FOLDER [--screenshot FILE]
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ARGS = None


def wait_for(condition, timeout=20, what='the condition'):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f'timed out waiting for {what}')


class StudioPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='brontavel-studio-browser-')
        cls.demo = os.path.join(cls.work, 'demo')
        shutil.copytree(ARGS.demo, cls.demo)
        cls.studio = subprocess.Popen(
            [ARGS.studio, '--no-browser', os.path.join(cls.demo, 'demo.toml')],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.studio.stdout.readline()
        match = re.search(r'(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))', line)
        if not match:
            cls.studio.kill()
            raise AssertionError(f'no address from the studio: {line!r} {cls.studio.stderr.read()}')
        cls.address, cls.port, cls.token = match.group(1), match.group(2), match.group(3)
        cls.downloads = os.path.join(cls.work, 'downloads')
        os.mkdir(cls.downloads)

        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--window-size=1600,1000',
                 '--autoplay-policy=no-user-gesture-required',
                 '--user-data-dir=' + os.path.join(cls.work, 'profile')]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium's sandbox refuses to run as root
        for flag in flags:
            options.add_argument(flag)
        options.add_experimental_option('prefs', {'download.default_directory': cls.downloads})
        cls.browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        cls.browser.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': cls.downloads})
        cls.browser.get(cls.address)
        wait_for(lambda: cls.stats() and cls.stats()['drawn'] > 0, what='the first frame')

    @classmethod
    def tearDownClass(cls):
        if ARGS.screenshot:
            cls.browser.save_screenshot(ARGS.screenshot)
        cls.browser.quit()
        cls.studio.terminate()
        cls.studio.wait(timeout=20)
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def stats(cls):
        return cls.browser.execute_script('return window.studio && window.studio.preview.stats')

    def api(self, path):
        request = urllib.request.Request(f'http://127.0.0.1:{self.port}{path}',
                                         headers={'X-Studio-Token': self.token})
        with urllib.request.urlopen(request) as answer:
            return json.load(answer)

    def canvas(self):
        data = self.browser.execute_script(
            'return document.getElementById("preview").toDataURL("image/png")')
        return hashlib.sha256(data.encode()).hexdigest()

    def field(self, table, key):
        row = self.browser.find_element(By.CSS_SELECTOR, f'.field[data-table="{table}"][data-key="{key}"]')
        self.browser.execute_script('arguments[0].closest("details").open = true;'
                                    'arguments[0].scrollIntoView({block: "center"})', row)
        return row

    def pause_at(self, seconds):
        self.browser.execute_script(f'window.studio.preview.setPlaying(false);'
                                    f'window.studio.preview.seek({seconds})')
        frame = round(seconds * 100)
        wait_for(lambda: self.stats()['frame'] == frame, what=f'frame {frame}')
        time.sleep(0.3)  # nothing else comes while paused

    def test_1_the_preview_plays(self):
        first = self.stats()
        shown = self.canvas()
        wait_for(lambda: self.stats()['frame'] > first['frame'] + 20, what='later frames')
        self.assertNotEqual(self.canvas(), shown)
        # The frame rate the page draws at, over three seconds of play.
        rates = []
        for _ in range(6):
            time.sleep(0.5)
            rates.append(self.stats()['rate'])
        print(f'\npreview frame rate in the page: {statistics.median(rates)} frames/s '
              f'(demo {self.stats()["framesPerSecond"]} frames/s)', file=sys.stderr)

    def test_2_a_new_scroll_text_shows(self):
        self.pause_at(6)
        before = self.canvas()
        generation = self.stats()['generation']
        text = self.field('velqsin', 'block[0].text').find_element(By.CSS_SELECTOR, 'textarea')
        text.send_keys(Keys.CONTROL, 'a')
        text.send_keys('THE STUDIO WROTE THIS TEXT ' * 4)
        wait_for(lambda: self.stats()['generation'] > generation and self.canvas() != before,
                 what='the preview with the new text')
        self.assertEqual(self.api('/api/demo')['velqsin']['block'][0]['text'],
                         'THE STUDIO WROTE THIS TEXT ' * 4)

    def test_3_a_refused_value_shows_the_packs_message(self):
        row = self.field('velqscr', 'screen_width')
        control = row.find_element(By.CSS_SELECTOR, 'input')
        control.send_keys(Keys.CONTROL, 'a')
        control.send_keys('0', Keys.TAB)
        message = row.find_element(By.CSS_SELECTOR, '.message')
        wait_for(lambda: 'outside' in message.text, what="the pack's message")
        self.assertIn('velqscr.screen_width: 0 is outside 1..8192', message.text)
        self.assertEqual(self.api('/api/demo')['velqscr']['screen_width'], 640)

    def test_4_dragging_a_bar_moves_its_start_step(self):
        before = self.api('/api/demo')['velqrgi']['entry'][3]['start_step']
        bar = self.browser.find_elements(By.CSS_SELECTOR, '#timeline .bar')[3]
        self.browser.execute_script('arguments[0].scrollIntoView({block: "center"})', bar)
        ActionChains(self.browser).move_to_element(bar).click_and_hold().move_by_offset(120, 0) \
            .release().perform()
        after = wait_for(lambda: self.api('/api/demo')['velqrgi']['entry'][3]['start_step'] != before
                         and self.api('/api/demo')['velqrgi']['entry'][3]['start_step'],
                         what='the new start step')
        self.assertGreater(after, before)

    def test_5_edit_to_preview_latency(self):
        # Paused, so that every edit is seen at the same moment of the demo.
        self.pause_at(5)
        self.browser.execute_script('window.studio.preview.stats.latencies = []')
        for i in range(20):
            count = len(self.stats()['latencies'])
            self.browser.execute_script(
                f'window.studio.set("velqscr", "clear_colour", "#{i * 8:02X}0000")')
            wait_for(lambda: len(self.stats()['latencies']) > count, what='the edited frame')
        latencies = self.stats()['latencies']
        print(f'\nedit-to-preview latency, median of {len(latencies)} edits at second 5: '
              f'{statistics.median(latencies):.0f} ms (min {min(latencies):.0f}, '
              f'max {max(latencies):.0f})', file=sys.stderr)

    def test_6_the_downloaded_player_renders(self):
        self.browser.find_element(By.ID, 'download').click()
        player = os.path.join(self.downloads, 'demo')
        wait_for(lambda: os.path.exists(player) and not os.path.exists(player + '.crdownload')
                 and os.path.getsize(player) > 0, what='the download', timeout=30)
        frames = os.path.join(self.work, 'frames')
        done = subprocess.run([ARGS.render, player, '--seed', '1', '--frames', '5', '-o', frames],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(os.listdir(frames)), 5)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--studio', required=True)
    parser.add_argument('--render', required=True)
    parser.add_argument('--demo', required=True)
    parser.add_argument('--screenshot')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
