// The preview: the frames and music the studio's engine plays (GET /api/stream), drawn on a
// canvas and played through Web Audio, with play, pause, restart and a scrub bar. The stream
// is a run of packets: six little-endian 32-bit words (generation, frame number, frames per
// second, JPEG bytes, stereo sample frames, 1 while playing), the JPEG, then 16-bit samples;
// one of zeros only says the stream is still there.
const kHeaderBytes = 24;
const kSampleRate = 44100;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Preview {
  constructor(studio, canvas) {
    this.studio = studio;
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    // Read by the browser tests and the measurements.
    this.stats = { packets: 0, drawn: 0, frame: 0, generation: 0, framesPerSecond: 0, rate: 0, latencies: [] };
    this.latest = null;      // the newest decoded frame, not drawn yet
    this.received = 0;       // packets taken, so that a late decode never replaces a newer one
    this.playing = true;
    this.expected = [];      // edits waiting for their first frame: { generation, started }
    this.drawTimes = [];
    this.audio = null;
    this.audioTime = 0;
    this.audioGeneration = -1;
    this.length = 60;

    this.playButton = document.getElementById('play');
    this.scrub = document.getElementById('scrub');
    this.timeLabel = document.getElementById('time');
    this.rateLabel = document.getElementById('rate');
    this.playButton.addEventListener('click', () => this.setPlaying(!this.playing));
    document.getElementById('restart').addEventListener('click', () => this.control({ action: 'restart' }));
    this.scrubbing = false;
    this.scrub.addEventListener('input', () => this.seek(Number(this.scrub.value)));
    this.scrub.addEventListener('pointerdown', () => { this.scrubbing = true; });
    this.scrub.addEventListener('pointerup', () => { this.scrubbing = false; });
    // Browsers play sound only after a gesture in the page: the button says so until then.
    this.soundButton = document.getElementById('sound');
    document.addEventListener('pointerdown', () => this.startAudio(), { once: true });
    document.addEventListener('keydown', () => this.startAudio(), { once: true });

    this.read();
    const draw = () => { this.draw(); requestAnimationFrame(draw); };
    requestAnimationFrame(draw);
  }

  setLength(seconds) {
    this.length = seconds;
    this.scrub.max = seconds;
  }

  // Web Audio starts only from a gesture of the user.
  startAudio() {
    if (!this.audio) this.audio = new AudioContext({ sampleRate: kSampleRate });
    if (this.audio.state === 'suspended') this.audio.resume();
    this.audio.onstatechange = () => { this.soundButton.hidden = this.audio.state === 'running'; };
    this.soundButton.hidden = this.audio.state === 'running';
  }

  // Paused at a moment: the frame keys.
  async pauseAt(seconds) {
    if (this.playing) await this.setPlaying(false);
    await this.seek(seconds);
  }

  async control(request) {
    const answer = await this.studio.api('POST', '/api/preview', request);
    if (answer.data && answer.data.generation) this.expectGeneration(answer.data.generation, performance.now());
    return answer;
  }

  async setPlaying(playing) {
    this.startAudio();
    this.playing = playing;
    this.playButton.textContent = playing ? 'Pause' : 'Play';
    await this.control({ action: playing ? 'play' : 'pause' });
  }

  // One jump in flight at a time; the scrub bar's latest place goes next.
  async seek(seconds) {
    this.seekTo = seconds;
    if (this.seeking) return;
    this.seeking = true;
    while (this.seekTo !== undefined) {
      const t = this.seekTo;
      this.seekTo = undefined;
      await this.control({ action: 'seek', t });
    }
    this.seeking = false;
  }

  // An edit's answer names the generation whose frames show it; its first frame may have
  // been drawn before the answer came.
  expectGeneration(generation, started) {
    if (generation <= 0) return;
    if (this.stats.generation >= generation) {
      this.stats.latencies.push(Math.max(0, this.lastDrawTime - started));
    } else {
      this.expected.push({ generation, started });
    }
  }

  async read() {
    for (;;) {
      try {
        const response = await fetch(this.studio.withTab('/api/stream'), { headers: { 'X-Studio-Token': this.studio.token } });
        const reader = response.body.getReader();
        let buffer = new Uint8Array(0);
        for (;;) {
          const { value, done } = await reader.read();
          if (done) break;
          const joined = new Uint8Array(buffer.length + value.length);
          joined.set(buffer);
          joined.set(value, buffer.length);
          buffer = joined;
          while (buffer.length >= kHeaderBytes) {
            const view = new DataView(buffer.buffer, buffer.byteOffset, buffer.length);
            const jpegBytes = view.getUint32(12, true);
            const sampleFrames = view.getUint32(16, true);
            const total = kHeaderBytes + jpegBytes + sampleFrames * 4;
            if (buffer.length < total) break;
            if (jpegBytes > 0) this.take({
              generation: view.getUint32(0, true), frame: view.getUint32(4, true),
              framesPerSecond: view.getUint32(8, true), playing: view.getUint32(20, true) === 1,
            }, buffer.subarray(kHeaderBytes, kHeaderBytes + jpegBytes),
            new DataView(buffer.buffer, buffer.byteOffset + kHeaderBytes + jpegBytes, sampleFrames * 4));
            buffer = buffer.slice(total);
          }
        }
      } catch (error) {
        this.studio.say(`Preview stream lost: ${error.message}`);
      }
      await sleep(500);
    }
  }

  take(header, jpeg, samples) {
    const number = ++this.received;
    this.stats.packets = number;
    this.queueMusic(header, samples);
    createImageBitmap(new Blob([jpeg], { type: 'image/jpeg' })).then((bitmap) => {
      if (this.latest && this.latest.number > number) return;
      if (this.latest) this.latest.bitmap.close();
      this.latest = { number, bitmap, ...header };
    }, () => {});
  }

  queueMusic(header, samples) {
    const frames = samples.byteLength / 4;
    if (!this.audio || this.audio.state !== 'running' || frames === 0 || !header.playing) return;
    const buffer = this.audio.createBuffer(2, frames, kSampleRate);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    for (let i = 0; i < frames; ++i) {
      left[i] = samples.getInt16(4 * i, true) / 32768;
      right[i] = samples.getInt16(4 * i + 2, true) / 32768;
    }
    const now = this.audio.currentTime;
    // A new generation is another moment of the demo; music queued far ahead has drifted.
    if (header.generation !== this.audioGeneration || this.audioTime < now || this.audioTime > now + 0.5) {
      this.audioTime = now + 0.08;
      this.audioGeneration = header.generation;
    }
    const source = this.audio.createBufferSource();
    source.buffer = buffer;
    source.connect(this.audio.destination);
    source.start(this.audioTime);
    this.audioTime += frames / kSampleRate;
  }

  draw() {
    const shown = this.latest;
    if (!shown || shown.drawn) return;
    shown.drawn = true;
    if (this.canvas.width !== shown.bitmap.width || this.canvas.height !== shown.bitmap.height) {
      this.canvas.width = shown.bitmap.width;
      this.canvas.height = shown.bitmap.height;
    }
    this.context.drawImage(shown.bitmap, 0, 0);
    const now = performance.now();
    const stats = this.stats;
    stats.drawn += 1;
    stats.frame = shown.frame;
    stats.generation = shown.generation;
    stats.framesPerSecond = shown.framesPerSecond;
    this.drawTimes.push(now);
    this.lastDrawTime = now;
    while (this.drawTimes[0] < now - 1000) this.drawTimes.shift();
    stats.rate = this.drawTimes.length;
    while (this.expected.length && this.expected[0].generation <= shown.generation) {
      stats.latencies.push(now - this.expected.shift().started);
    }
    const seconds = shown.frame / Math.max(1, shown.framesPerSecond);
    this.timeLabel.textContent = `${seconds.toFixed(2)} s`;
    this.rateLabel.textContent = shown.playing ? `${stats.rate} frames/s` : 'paused';
    if (!this.scrubbing) this.scrub.value = Math.min(seconds, this.length);
    this.studio.timeline?.showTime(seconds);
    if (shown.playing !== this.playing && !this.seeking) {
      this.playing = shown.playing;
      this.playButton.textContent = this.playing ? 'Pause' : 'Play';
    }
  }
}
