// The studio's page: the form, the preview and the timeline, all driven through the same
// HTTP API that scripts use. Every request carries the token the page was opened with.
const token = document.querySelector('meta[name="studio-token"]').content;
const query = new URL(import.meta.url).search;  // the token, for the modules loaded below
const [{ buildForm }, { Preview }, { Timeline }] = await Promise.all([
  import(`./form.js${query}`), import(`./preview.js${query}`), import(`./timeline.js${query}`),
]);

// This tab's name for its own preview: its play, pause, jumps, stream and the generation of
// its edits are its own, whatever another tab does.
const tab = Array.from(crypto.getRandomValues(new Uint8Array(8)), (byte) => byte.toString(16).padStart(2, '0')).join('');
const withTab = (path) => `${path}${path.includes('?') ? '&' : '?'}tab=${tab}`;

// One request to the studio; JSON in and out unless body is a Blob or File.
async function api(method, path, body) {
  const headers = { 'X-Studio-Token': token };
  let payload = body;
  if (body !== undefined && !(body instanceof Blob)) {
    headers['Content-Type'] = 'application/json';
    payload = JSON.stringify(body);
  }
  const response = await fetch(withTab(path), { method, headers, body: payload });
  const type = response.headers.get('Content-Type') || '';
  const data = type.startsWith('application/json') ? await response.json() : null;
  return { status: response.status, data, generation: Number(response.headers.get('X-Preview-Generation') || 0) };
}
const withToken = (path) => `${path}${path.includes('?') ? '&' : '?'}token=${token}`;

const status = document.getElementById('status');
const say = (text) => { status.textContent = text; };

// The value of "key" or "array[i].key" in a table of the demo.
function valueOf(demo, table, key) {
  let node = demo[table];
  for (const part of key.split('.')) {
    const record = part.match(/^(.*)\[(\d+)\]$/);
    node = node == null ? undefined : record ? (node[record[1]] || [])[Number(record[2])] : node[part];
  }
  return node === undefined ? null : node;
}

// Every edit is a list of keys with their values before and after; undo sends the befores.
const kHistorySteps = 500;
const history = { done: [], undone: [] };
const kEditGoalMs = 250;  // an edit's frame later than this: the page says it is catching up

// Edits, undos and redos go to the studio one after another, in the order they were made, so
// that a key pressed while a drag's edit is on its way undoes that drag.
let queue = Promise.resolve();
const inTurn = (work) => (queue = queue.then(work, work));

async function sendEdit(edits, record) {
  const before = edits.map(({ table, key }) => ({ table, key, value: valueOf(studio.demo, table, key) }));
  const started = performance.now();
  const answer = await api('PATCH', '/api/demo', { edits });
  const { table, key } = edits[0];
  if (answer.status === 200) {
    studio.demo = answer.data;
    studio.preview.expectGeneration(answer.generation, started);
    watchCatchingUp(answer.generation);
    for (const edit of edits) form.showMessage(edit.table, edit.key, null);
    if (record) {
      history.done.push({ before, after: edits });
      if (history.done.length > kHistorySteps) history.done.shift();
      history.undone = [];
    }
    refresh();
    await showWarnings();
  } else {
    form.showMessage(answer.data?.table || table, answer.data?.key || key,
      answer.data ? answer.data.error : `refused (${answer.status})`, 'error');
  }
  return answer;
}

const studio = {
  api, withToken, withTab, say, token, valueOf, tab,
  schema: (await api('GET', '/api/schema')).data,
  demo: (await api('GET', '/api/demo')).data,
  version: 0,
  // Sets keys as one change ([{ table, key, value }]); the answer of the pack goes beside
  // the field.
  edit: (edits) => inTurn(() => sendEdit(edits, true)),
  set(table, key, value) { return studio.edit([{ table, key, value }]); },
  undo: () => inTurn(async () => {
    const step = history.done.pop();
    if (!step) { say('Nothing to undo'); return; }
    const answer = await sendEdit(step.before, false);
    if (answer.status === 200) { history.undone.push(step); say(`Undone (${history.done.length} more)`); }
    else history.done.push(step);
  }),
  redo: () => inTurn(async () => {
    const step = history.undone.pop();
    if (!step) { say('Nothing to redo'); return; }
    const answer = await sendEdit(step.after, false);
    if (answer.status === 200) { history.done.push(step); say('Redone'); }
    else history.undone.push(step);
  }),
  history,
  // Sends a dropped file to a data field, which then names it; undo names the old one again.
  async upload(table, key, file) {
    const name = encodeURIComponent(file.name);
    const path = `/api/assets/${name}?table=${table}&key=${encodeURIComponent(key)}`;
    const before = [{ table, key, value: valueOf(studio.demo, table, key) }];
    const started = performance.now();
    const answer = await api('PUT', path, file);
    if (answer.status === 200) {
      studio.demo = answer.data.demo;
      studio.preview.expectGeneration(answer.generation, started);
      history.done.push({ before, after: [{ table, key, value: answer.data.name }] });
      history.undone = [];
      form.showMessage(table, key, null);
      refresh();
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

function refresh() {
  form.fill(studio.demo);
  timeline.update(studio.demo);
}

// An edit whose frame takes longer than the goal says so until the frame is there.
const catchingUp = document.getElementById('catching-up');
function watchCatchingUp(generation) {
  setTimeout(function look() {
    const behind = studio.preview.stats.generation < generation && studio.preview.stats.drawn > 0;
    catchingUp.hidden = !behind;
    if (behind) setTimeout(look, 100);
  }, kEditGoalMs);
}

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

// After the edits on their way; a field being typed in gives up its focus first, so that
// its value goes out before the save.
const save = () => {
  document.activeElement?.blur();
  return inTurn(writeDemo);
};
async function writeDemo() {
  say('Saving…');
  const answer = await api('POST', '/api/save');
  if (answer.status === 200) {
    studio.demo = answer.data;
    form.clearMessages();
    refresh();
    await showWarnings();
    say('Saved demo.toml');
  } else {
    say(`Not saved: ${answer.data ? answer.data.error : answer.status}`);
  }
}
document.getElementById('save').addEventListener('click', save);

// The state every page shares, from the studio's event stream: a change made in another
// tab or in the file on disk shows here at once.
const unsavedMark = document.getElementById('unsaved');
const notices = document.getElementById('notices');
studio.state = (await api('GET', '/api/state')).data;
const dismissed = new Set();  // conflicts answered "keep this page's"

function notice(text, buttons) {
  const item = document.createElement('div');
  item.className = 'notice';
  item.append(document.createTextNode(text));
  for (const [label, action] of buttons) {
    const button = document.createElement('button');
    button.textContent = label;
    button.addEventListener('click', action);
    item.append(' ', button);
  }
  return item;
}

const shown = (value) => value === null ? '(not set)' : JSON.stringify(value);
function showState(state) {
  studio.state = state;
  unsavedMark.hidden = !state.unsaved;
  document.title = `${state.unsaved ? '● ' : ''}Brontavel Studio`;
  const items = [];
  if (state.diskError) items.push(notice(`demo.toml changed on disk but is not taken: ${state.diskError}`, []));
  for (const conflict of state.conflicts) {
    const id = `${state.version} ${conflict.table} ${conflict.key}`;
    if (dismissed.has(id)) continue;
    items.push(notice(`${conflict.table}.${conflict.key} changed both here (${shown(conflict.page)}) and in demo.toml on disk (${shown(conflict.disk)}).`, [
      ['Keep this page’s', () => { dismissed.add(id); showState(studio.state); }],
      ['Take the file’s', async () => { dismissed.add(id); await studio.set(conflict.table, conflict.key, conflict.disk); }],
    ]));
  }
  if (state.recovery.length) {
    items.push(notice(`Unsaved edits of an earlier session are in ${state.recoveryFile} (${state.recovery.join(', ')}).`, [
      ['Restore them', async () => {
        const answer = await api('POST', '/api/recovery', { action: 'restore' });
        if (answer.status === 200) { studio.demo = answer.data; refresh(); say('Restored the unsaved edits'); }
        else say(`Not restored: ${answer.data ? answer.data.error : answer.status}`);
      }],
      ['Discard them', () => api('POST', '/api/recovery', { action: 'discard' })],
    ]));
  }
  notices.replaceChildren(...items);
}
showState(studio.state);

const events = new EventSource(withToken('/api/events'));
events.addEventListener('message', async (event) => {
  const state = JSON.parse(event.data);
  const changed = state.version !== studio.state.version;
  showState(state);
  if (!changed) return;
  studio.demo = (await api('GET', '/api/demo')).data;
  refresh();
  await showWarnings();
});

window.addEventListener('beforeunload', (event) => {
  if (!studio.state.unsaved) return;
  event.preventDefault();
  event.returnValue = '';  // the browser asks whether to leave
});

// Keys: undo and redo anywhere but in a text being typed (which has its own), the transport
// keys when no field has the focus.
document.addEventListener('keydown', (event) => {
  const typing = event.target.closest('input, textarea, select');
  const key = event.key.toLowerCase();
  if ((event.ctrlKey || event.metaKey) && !event.altKey) {
    if (key === 's') { event.preventDefault(); save(); return; }
    if (typing && typing.type !== 'checkbox' && typing.type !== 'range') return;
    if (key === 'z' && !event.shiftKey) { event.preventDefault(); studio.undo(); }
    else if ((key === 'z' && event.shiftKey) || key === 'y') { event.preventDefault(); studio.redo(); }
    return;
  }
  if (typing || event.altKey) return;
  const preview = studio.preview;
  const rate = Math.max(1, preview.stats.framesPerSecond || 1);
  const now = preview.stats.frame / rate;
  if (event.key === ' ') preview.setPlaying(!preview.playing);
  else if (event.key === 'ArrowLeft') preview.pauseAt(Math.max(0, now - (event.shiftKey ? 1 : 1 / rate)));
  else if (event.key === 'ArrowRight') preview.pauseAt(now + (event.shiftKey ? 1 : 1 / rate));
  else if (event.key === 'Home') preview.pauseAt(0);
  else return;
  event.preventDefault();
});

// One button per system the studio packs for; one whose template is not there says why.
for (const player of (await api('GET', '/api/players')).data) {
  const button = document.createElement(player.available ? 'a' : 'button');
  button.id = `download-${player.target}`;
  button.className = 'button';
  if (player.available) {
    button.href = withToken(`/api/player?target=${player.target}`);
    button.download = player.file;
    button.textContent = player.label;
    button.title = `Download ${player.file}`;
  } else {
    button.disabled = true;
    button.textContent = `${player.label}: ${player.missing}`;
    button.title = player.why;
  }
  document.getElementById('downloads').append(button);
}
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
