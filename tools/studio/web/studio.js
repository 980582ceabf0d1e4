// The studio's page: the form, the preview and the timeline, all driven through the same
// HTTP API that scripts use. Every request carries the token the page was opened with.
const token = document.querySelector('meta[name="studio-token"]').content;
const query = new URL(import.meta.url).search;  // the token, for the modules loaded below
const [{ buildForm }, { Preview }, { Timeline }] = await Promise.all([
  import(`./form.js${query}`), import(`./preview.js${query}`), import(`./timeline.js${query}`),
]);

// One request to the studio; JSON in and out unless body is a Blob or File.
async function api(method, path, body) {
  const headers = { 'X-Studio-Token': token };
  let payload = body;
  if (body !== undefined && !(body instanceof Blob)) {
    headers['Content-Type'] = 'application/json';
    payload = JSON.stringify(body);
  }
  const response = await fetch(path, { method, headers, body: payload });
  const type = response.headers.get('Content-Type') || '';
  const data = type.startsWith('application/json') ? await response.json() : null;
  return { status: response.status, data, generation: Number(response.headers.get('X-Preview-Generation') || 0) };
}
const withToken = (path) => `${path}${path.includes('?') ? '&' : '?'}token=${token}`;

const status = document.getElementById('status');
const say = (text) => { status.textContent = text; };

const studio = {
  api, withToken, say, token,
  schema: (await api('GET', '/api/schema')).data,
  demo: (await api('GET', '/api/demo')).data,
  // Sets one key; the answer of the pack goes beside its field.
  async set(table, key, value) {
    const started = performance.now();
    const answer = await api('PATCH', '/api/demo', { table, key, value });
    if (answer.status === 200) {
      studio.demo = answer.data;
      studio.preview.expectGeneration(answer.generation, started);
      form.showMessage(table, key, null);
      form.fill(studio.demo);
      timeline.update(studio.demo);
      await showWarnings();
    } else {
      form.showMessage(table, key, answer.data ? answer.data.error : `refused (${answer.status})`, 'error');
    }
    return answer;
  },
  // Sends a dropped file to a data field, which then names it.
  async upload(table, key, file) {
    const name = encodeURIComponent(file.name);
    const path = `/api/assets/${name}?table=${table}&key=${encodeURIComponent(key)}`;
    const started = performance.now();
    const answer = await api('PUT', path, file);
    if (answer.status === 200) {
      studio.demo = answer.data.demo;
      studio.preview.expectGeneration(answer.generation, started);
      form.showMessage(table, key, null);
      form.fill(studio.demo);
      await showWarnings();
    } else {
      form.showMessage(table, key, answer.data ? answer.data.error : `refused (${answer.status})`, 'error');
    }
    return answer;
  },
};
window.studio = studio;  // for scripts and the browser tests

const form = buildForm(document.getElementById('form'), studio);
studio.form = form;
studio.preview = new Preview(studio, document.getElementById('preview'));
const timeline = new Timeline(document.getElementById('timeline'), studio);
studio.timeline = timeline;
timeline.update(studio.demo);

async function showWarnings() {
  const warnings = (await api('GET', '/api/warnings')).data || [];
  form.showWarnings(warnings);
  const list = document.getElementById('warnings');
  list.replaceChildren(...warnings.map((warning) => {
    const item = document.createElement('li');
    item.textContent = warning.message;
    return item;
  }));
}
await showWarnings();

document.getElementById('filter').addEventListener('input', (event) => form.filter(event.target.value));

document.getElementById('save').addEventListener('click', async () => {
  say('Saving…');
  const answer = await api('POST', '/api/save');
  if (answer.status === 200) {
    studio.demo = answer.data;
    form.fill(studio.demo);
    timeline.update(studio.demo);
    say('Saved demo.toml');
  } else {
    say(`Not saved: ${answer.data ? answer.data.error : answer.status}`);
  }
});

document.getElementById('download').href = withToken('/api/player');
document.getElementById('demo-path').textContent =
  (await api('GET', '/api/preview')).data.demo.split('/').slice(-2).join('/');

const progress = document.getElementById('video-progress');
const videoLink = document.getElementById('video-file');
document.getElementById('export').addEventListener('click', async () => {
  const format = document.getElementById('video-format').value;
  const answer = await api('POST', `/api/video?format=${format}`);
  if (answer.status !== 202) {
    say(`No video: ${answer.data ? answer.data.error : answer.status}`);
    return;
  }
  videoLink.hidden = true;
  progress.hidden = false;
  say(`Exporting ${answer.data.file}…`);
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 400));
    const state = (await api('GET', '/api/video')).data;
    progress.value = state.total > 0 ? state.done / state.total : 0;
    if (state.running) continue;
    progress.hidden = true;
    if (state.error) {
      say(`Video failed: ${state.error}`);
    } else {
      videoLink.href = withToken('/api/video/file');
      videoLink.download = state.file;
      videoLink.textContent = state.file;
      videoLink.hidden = false;
      say(`Exported ${state.file}`);
    }
    break;
  }
});
