#!/usr/bin/python3
"""The studio's page in a real browser: headless Chromium driven through chromedriver opens
the page of a running brontavel-studio, sees the preview play, types a scroll text, enters a
value the pack refuses, drags a schedule bar, downloads the player and renders it headless;
undoes and redoes, drives the preview by keys, follows a second tab's edits and the file's
changes on disk, marks unsaved edits, and offers the edits a stopped studio left behind.
It also measures what the page shows: the edit-to-preview latency and the frame rate.

usage: browser_test.py --studio PROGRAM --render PROGRAM --demo FOLDER [--screenshot FILE]
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import signal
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
        cls.start_studio()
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

    @classmethod
    def start_studio(cls):
        cls.studio = subprocess.Popen(
            [ARGS.studio, '--no-browser', os.path.join(cls.demo, 'demo.toml')],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.studio.stdout.readline()
        match = re.search(r'(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))', line)
        if not match:
            cls.studio.kill()
            raise AssertionError(f'no address from the studio: {line!r} {cls.studio.stderr.read()}')
        cls.address, cls.port, cls.token = match.group(1), match.group(2), match.group(3)

    def api(self, path, method='GET', body=None):
        request = urllib.request.Request(f'http://127.0.0.1:{self.port}{path}', method=method,
                                         data=None if body is None else json.dumps(body).encode(),
                                         headers={'X-Studio-Token': self.token,
                                                  'Content-Type': 'application/json'})
        with urllib.request.urlopen(request) as answer:
            return json.load(answer)

    def key_value(self, table, key):
        return self.api('/api/demo')[table].get(key)

    def entry(self, i):
        return self.api('/api/demo')['velqrgi']['entry'][i]

    def press(self, *keys):
        """The last key with the ones before it held down, outside every field."""
        self.browser.execute_script('document.activeElement.blur()')
        chain = ActionChains(self.browser)
        for modifier in keys[:-1]:
            chain.key_down(modifier)
        chain.send_keys(keys[-1])
        for modifier in reversed(keys[:-1]):
            chain.key_up(modifier)
        chain.perform()

    def set_number(self, table, key, text):
        control = self.field(table, key).find_element(By.CSS_SELECTOR, 'input')
        control.send_keys(Keys.CONTROL, 'a')
        control.send_keys(text, Keys.TAB)

    def notice(self, words):
        """The text of the notice that holds words, once there."""
        return wait_for(lambda: self.browser.execute_script(
            'const n = [...document.querySelectorAll("#notices .notice")]'
            '.find((n) => n.textContent.includes(arguments[0])); return n && n.textContent', words),
            what=f'a notice of {words}')

    def answer_notice(self, words, button):
        self.browser.execute_script(
            '[...document.querySelectorAll("#notices .notice")].find((n) => n.textContent.includes(arguments[0]))'
            '.querySelectorAll("button")[arguments[1]].click()', words, button)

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
        self.browser.find_element(By.ID, 'download-linux').click()
        player = os.path.join(self.downloads, 'demo')
        wait_for(lambda: os.path.exists(player) and not os.path.exists(player + '.crdownload')
                 and os.path.getsize(player) > 0, what='the download', timeout=30)
        frames = os.path.join(self.work, 'frames')
        done = subprocess.run([ARGS.render, player, '--seed', '1', '--frames', '5', '-o', frames],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(os.listdir(frames)), 5)

    def test_7_undo_and_redo_cover_fields_and_drags(self):
        start = self.key_value('velqsta', 'speed')
        self.set_number('velqsta', 'speed', '0.7')
        wait_for(lambda: self.key_value('velqsta', 'speed') == 0.7, what='the new speed')
        # Not a number: refused beside the field, the key stays.
        self.set_number('velqsta', 'speed', 'abc')
        message = self.field('velqsta', 'speed').find_element(By.CSS_SELECTOR, '.message')
        wait_for(lambda: 'not a number' in message.text, what='the refusal')
        self.assertEqual(self.key_value('velqsta', 'speed'), 0.7)
        # A drag of a bar's middle moves both steps: one edit, one undo.
        self.browser.execute_script(
            'return window.studio.edit([{table: "velqrgi", key: "entry[13].start_step", value: 4},'
            ' {table: "velqrgi", key: "entry[13].end_step", value: 40}])')
        wait_for(lambda: self.entry(13)['end_step'] == 40, what='the bar set')
        bar = self.browser.find_elements(By.CSS_SELECTOR, '#timeline .bar')[13]
        self.browser.execute_script('arguments[0].scrollIntoView({block: "center"})', bar)
        ActionChains(self.browser).move_to_element(bar).click_and_hold().move_by_offset(60, 0) \
            .release().perform()
        moved = wait_for(lambda: (lambda e: e['start_step'] != 4 and e)(self.entry(13)),
                         what='the moved bar')
        self.assertEqual(moved['end_step'] - moved['start_step'], 36)
        self.press(Keys.CONTROL, 'z')
        wait_for(lambda: self.entry(13)['start_step'] == 4, what='the drag undone')
        self.assertEqual(self.entry(13)['end_step'], 40)
        self.press(Keys.CONTROL, 'z')
        wait_for(lambda: self.entry(13)['end_step'] != 40, what='the two steps undone')
        self.press(Keys.CONTROL, 'z')
        wait_for(lambda: self.key_value('velqsta', 'speed') == start, what='the speed undone')
        self.press(Keys.CONTROL, 'y')
        wait_for(lambda: self.key_value('velqsta', 'speed') == 0.7, what='the speed redone')
        self.press(Keys.CONTROL, Keys.SHIFT, 'z')
        wait_for(lambda: self.entry(13)['end_step'] == 40, what='the steps redone')
        self.press(Keys.CONTROL, Keys.SHIFT, 'z')
        wait_for(lambda: self.entry(13) == moved, what='the drag redone')
        # Far more steps than a short history would keep: each undoes in turn.
        for x in range(1, 211):
            self.browser.execute_script(f'window.studio.history.done.push({{before: [{{table: "velqscr",'
                                        f' key: "window_x", value: {x - 1}}}], after: [{{table: "velqscr",'
                                        f' key: "window_x", value: {x}}}]}})')
        for _ in range(3):
            self.press(Keys.CONTROL, 'z')
        wait_for(lambda: self.key_value('velqscr', 'window_x') == 207, what='three undos')
        self.assertGreaterEqual(self.browser.execute_script('return window.studio.history.done.length'), 200)

    def test_8_keys_drive_the_preview(self):
        self.pause_at(2)
        self.press(Keys.ARROW_RIGHT)
        wait_for(lambda: self.stats()['frame'] == 201, what='one frame on')
        self.press(Keys.SHIFT, Keys.ARROW_RIGHT)
        wait_for(lambda: self.stats()['frame'] == 301, what='one second on')
        self.press(Keys.ARROW_LEFT)
        wait_for(lambda: self.stats()['frame'] == 300, what='one frame back')
        self.press(Keys.HOME)
        wait_for(lambda: self.stats()['frame'] == 0, what='the start')
        self.press(Keys.SPACE)
        wait_for(lambda: self.stats()['frame'] > 20, what='playing again')
        self.press(Keys.SPACE)
        tab = self.browser.execute_script('return window.studio.tab')
        wait_for(lambda: self.api(f'/api/preview?tab={tab}')['playing'] is False, what='paused')
        keys = self.browser.find_element(By.ID, 'keys').get_attribute('textContent')
        for key in ['Ctrl+Z', 'Ctrl+Y', 'Space', 'Home']:
            self.assertIn(key, keys)

    def test_8b_the_search_reads_descriptions(self):
        search = self.browser.find_element(By.ID, 'filter')
        for words, key in [('scroll text', 'velqtxt block[0].text'), ('tune', 'velqmus data'),
                           ('background colour', 'velqscr clear_colour'), ('star count', 'velqsta star_count')]:
            search.clear()
            search.send_keys(words)
            shown = self.browser.execute_script(
                'return [...document.querySelectorAll(".field:not(.hidden)")]'
                '.filter((row) => row.offsetParent).map((row) => row.dataset.table + " " + row.dataset.key)')
            self.assertIn(key, shown, words)
        self.browser.execute_script('arguments[0].value = ""; window.studio.form.filter("")', search)
        heading = self.browser.find_element(By.CSS_SELECTOR, 'details[data-table="velqsta"] summary')
        self.assertEqual(heading.text, 'Starfield — velqsta')

    def test_9_a_second_tab_and_the_file_on_disk_are_followed(self):
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window('tab')
        self.browser.get(self.address)
        wait_for(lambda: self.browser.execute_script('return window.studio && window.studio.state'),
                 what='the second tab')
        second = self.browser.current_window_handle
        # Its own preview plays while the first tab's stays paused.
        wait_for(lambda: self.stats()['frame'] > 50, what="the second tab's preview playing")
        self.browser.switch_to.window(first)
        tab = self.browser.execute_script('return window.studio.tab')
        self.assertIs(self.api(f'/api/preview?tab={tab}')['playing'], False)
        self.set_number('velqscr', 'window_y', '33')
        self.browser.switch_to.window(second)
        control = self.field('velqscr', 'window_y').find_element(By.CSS_SELECTOR, 'input')
        wait_for(lambda: control.get_attribute('value') == '33', what='the edit in the other tab')
        self.browser.close()
        self.browser.switch_to.window(first)

        # Saved, the marker goes; the file changed on disk is read again and the page follows.
        self.browser.find_element(By.ID, 'save').click()
        marker = self.browser.find_element(By.ID, 'unsaved')
        wait_for(lambda: not marker.is_displayed(), what='no unsaved marker')
        leaving = ('const e = new Event("beforeunload", {cancelable: true}); dispatchEvent(e);'
                   ' return e.defaultPrevented')
        self.assertFalse(self.browser.execute_script(leaving))
        path = os.path.join(self.demo, 'demo.toml')
        with open(path) as file:
            text = file.read()
        with open(path, 'w') as file:
            file.write(text.replace('border_percent = 0', 'border_percent = 7'))
        control = self.field('velqscr', 'border_percent').find_element(By.CSS_SELECTOR, 'input')
        wait_for(lambda: control.get_attribute('value') == '7', what='the value from the disk')
        self.assertFalse(marker.is_displayed())

        # Both change one key: the page says so and takes the file's value when asked.
        self.set_number('velqscr', 'border_percent', '9')
        wait_for(lambda: marker.is_displayed(), what='the unsaved marker')
        self.assertTrue(self.browser.execute_script(leaving))
        with open(path, 'w') as file:
            file.write(text.replace('border_percent = 0', 'border_percent = 11'))
        notice = self.notice('border_percent')
        self.assertIn('(9)', notice)
        self.assertIn('(11)', notice)
        self.assertEqual(self.key_value('velqscr', 'border_percent'), 9)
        self.answer_notice('border_percent', 1)
        wait_for(lambda: self.key_value('velqscr', 'border_percent') == 11, what="the file's value")

    def test_z_a_stopped_studio_leaves_its_unsaved_edits_for_the_next(self):
        self.set_number('velqscr', 'window_x', '21')
        wait_for(lambda: self.key_value('velqscr', 'window_x') == 21, what='the edit')
        self.studio.send_signal(signal.SIGTERM)
        self.assertEqual(self.studio.wait(timeout=20), 0)
        recovery = os.path.join(self.demo, 'demo.toml.unsaved')
        self.assertIn(recovery, self.studio.stderr.read())
        with open(recovery) as file:
            self.assertIn('window_x = 21', file.read())
        type(self).start_studio()
        self.assertNotEqual(self.key_value('velqscr', 'window_x'), 21)
        self.browser.get(self.address)
        self.assertIn('velqscr.window_x', self.notice('demo.toml.unsaved'))
        self.answer_notice('demo.toml.unsaved', 0)
        wait_for(lambda: self.key_value('velqscr', 'window_x') == 21, what='the edits restored')
        self.assertFalse(os.path.exists(recovery))


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--studio', required=True)
    parser.add_argument('--render', required=True)
    parser.add_argument('--demo', required=True)
    parser.add_argument('--screenshot')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
