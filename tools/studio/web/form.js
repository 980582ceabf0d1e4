// The form: one section per slot table and one field per key, made from the slot layout the
// studio serves (GET /api/schema). A key the demo does not give shows what the player gets
// without it, greyed; clearing a field removes its key again.

// What the scroll texts' control codes do: a caret, a letter and a digit (a character below
// '0', such as '*', picks at random).
const kControlCodes = [
  ['^Bn', 'bounce, 8n pixels high (^B0 ends it)'], ['^Pn', 'pause for 50n frames'],
  ['^Sn', 'scroll speed n'], ['^Xn', 'jump to x = 8n and stop'], ['^Yn', 'move to y = 8n'],
  ['^Tn ^Zn', 'speed of sine scroller 1 or 2'], ['^Ln', 'logo movement n'],
  ['^K0 ^K1', 'hide or show the logo'], ['^Hn ^Vn', 'logo drift, 8n pixels'],
  ['^Wn', 'spectrum mode n'], ['^RXn', 'layer X (A = type 0) visible n while waiting'],
  ['^F0 ^F1', 'fade the overlay one way or the other'], ['^Q', 'end the demo'],
];

const element = (tag, attributes = {}, ...children) => {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'class') node.className = value;
    else if (name === 'text') node.textContent = value;
    else node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
};

const colourText = (value) => typeof value === 'string' ? value
  : '#' + [0, 8, 16].map((shift) => ((value >> shift) & 255).toString(16).padStart(2, '0')).join('').toUpperCase();

// The value a field's control holds, as the API takes it; undefined: leave the key out.
function readControl(field, control) {
  switch (field.kind) {
    case 'switch': return control.checked;
    case 'integer': case 'float': {
      if (control.value.trim() === '') return undefined;
      const number = Number(control.value);
      return Number.isFinite(number) ? number : control.value;
    }
    case 'colour': {
      const text = control.value.trim();
      if (text === '') return undefined;
      return /^-?\d+$/.test(text) ? Number(text) : text;
    }
    default: return control.value;
  }
}

export function buildForm(container, studio) {
  const fields = new Map();  // "table key" -> { field, row, control, message, set }
  const sections = [];

  function makeField(table, key, field, path) {
    const row = element('div', { class: 'field', 'data-table': table, 'data-key': key });
    const message = element('div', { class: 'message' });
    const note = element('div', { class: 'note', text: `${field.kindText}${field.range ? ` · ${field.range}` : ''} — ${field.meaning}` });
    let control;
    const send = (value) => studio.set(table, key, value === undefined ? null : value);
    if (field.kind === 'switch') {
      control = element('input', { type: 'checkbox' });
      control.addEventListener('change', () => send(control.checked));
    } else if (field.kind === 'integer' || field.kind === 'float') {
      // A text field, so that what is no number is seen and refused here rather than
      // emptied by the browser (an empty field removes the key).
      control = element('input', { type: 'text', inputmode: field.kind === 'integer' ? 'numeric' : 'decimal', class: 'number' });
      control.addEventListener('change', () => {
        const value = readControl(field, control);
        if (typeof value === 'string') {
          showMessage(table, key, `not a number: ${field.kindText}${field.range ? ` (${field.range})` : ''}`, 'error');
          return;
        }
        send(value);
      });
    } else if (field.kind === 'colour') {
      const text = element('input', { type: 'text', placeholder: '#RRGGBB', size: 9 });
      const picker = element('input', { type: 'color' });
      picker.addEventListener('input', () => { text.value = picker.value.toUpperCase(); });
      picker.addEventListener('change', () => send(text.value));
      text.addEventListener('change', () => send(readControl(field, text)));
      control = text;
      control.picker = picker;
    } else if (field.kind === 'text') {
      control = field.maxLength > 80 ? element('textarea', { maxlength: field.maxLength })
        : element('input', { type: 'text', maxlength: field.maxLength });
      let timer = 0;  // sent while typing, a moment after the last key
      control.addEventListener('input', () => { clearTimeout(timer); timer = setTimeout(() => send(control.value), 150); });
    } else {
      control = makeDrop(table, key, field);
    }
    const input = field.kind === 'colour' ? element('div', { class: 'colour' }, control.picker, control) : control;
    row.append(element('label', { class: 'key', text: key.replace(/^.*\./, '') }), input, note);
    row.dataset.words = `${table} ${key} ${field.meaning} ${field.kindText}`.toLowerCase();
    if (field.kind === 'text' && /control codes|scroll text/.test(field.meaning)) {
      row.append(element('div', { class: 'codes' }, 'Control codes: ',
        ...kControlCodes.flatMap(([code, what]) => [element('code', { text: code }), ` ${what}; `])));
    }
    row.append(message);
    fields.set(`${table} ${key}`, { field, row, control, message, path });
    return row;
  }

  function makeDrop(table, key, field) {
    const zone = element('div', { class: 'drop', tabindex: 0 });
    const picture = element('img', { alt: '' });
    const label = element('span', { class: 'asset' });
    const chooser = element('input', { type: 'file', class: 'hidden' });
    zone.append(picture, label, chooser);
    zone.addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', () => chooser.files[0] && studio.upload(table, key, chooser.files[0]));
    zone.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      const file = event.dataTransfer.files[0];
      if (!file) return;
      if (file.size > field.bytes) {
        showMessage(table, key, `${file.name} is ${file.size} bytes, the field holds ${field.bytes}`, 'error');
        return;
      }
      studio.upload(table, key, file);
    });
    zone.show = async (value) => {
      const name = value && typeof value === 'object' ? value.file : value;
      if (zone.shown === (name || '')) return;
      zone.shown = name || '';
      picture.hidden = true;
      if (!name) { label.textContent = `Drop a ${field.content} here, or click (up to ${field.bytes} bytes)`; return; }
      label.textContent = name;
      const info = await studio.api('GET', `/api/assets/${encodeURIComponent(name)}?info=1`);
      if (info.status !== 200) { label.textContent = `${name}: ${info.data ? info.data.error : 'missing'}`; return; }
      const facts = [`${info.data.bytes} bytes`, info.data.type];
      if (info.data.width) {
        facts.push(`${info.data.width} × ${info.data.height}`);
        picture.src = studio.withToken(`/api/assets/${encodeURIComponent(name)}`);
        picture.hidden = false;
      }
      if (info.data.seconds !== undefined) facts.push(`“${info.data.title}”`, `${info.data.seconds.toFixed(1)} s`);
      label.textContent = `${name} — ${facts.join(', ')}`;
    };
    return zone;
  }

  for (const table of studio.schema.tables) {
    const title = table.meaning.charAt(0).toUpperCase() + table.meaning.slice(1);
    const section = element('details', { class: 'table', 'data-table': table.table },
      element('summary', {}, element('strong', { text: title }), ` — ${table.table}`));
    section.dataset.words = `${table.table} ${table.meaning}`.toLowerCase();
    for (const field of table.fields) section.append(makeField(table.table, field.key, field, [field.key]));
    for (const array of table.arrays) {
      for (let i = 0; i < array.count; ++i) {
        const record = element('div', { class: 'record' },
          element('div', { class: 'record-title', text: `${array.key}[${i}] — ${array.meaning}` }));
        for (const field of array.fields) {
          record.append(makeField(table.table, `${array.key}[${i}].${field.key}`, field, [array.key, i, field.key]));
        }
        section.append(record);
      }
    }
    sections.push(section);
    container.append(section);
  }
  container.addEventListener('submit', (event) => event.preventDefault());

  const valueAt = (demo, table, path) => path.reduce((node, step) => (node == null ? undefined : node[step]), demo[table]);

  function fill(demo) {
    for (const [id, entry] of fields) {
      const table = id.slice(0, id.indexOf(' '));
      const value = valueAt(demo, table, entry.path);
      const { field, control, row } = entry;
      row.classList.toggle('unset', value === undefined);
      if (document.activeElement === control) continue;  // not under the user's typing
      if (field.kind === 'switch') control.checked = value === true || (typeof value === 'number' && value !== 0);
      else if (field.kind === 'integer' || field.kind === 'float') { control.value = value ?? ''; control.placeholder = '0'; }
      else if (field.kind === 'colour') {
        control.value = value === undefined ? '' : colourText(value);
        if (/^#[0-9A-Fa-f]{6}$/.test(control.value)) control.picker.value = control.value.toLowerCase();
      } else if (field.kind === 'text') {
        if (value && typeof value === 'object') { control.value = ''; control.placeholder = `from the file ${value.file}`; }
        else control.value = value ?? '';
      } else control.show(value);
    }
  }
  fill(studio.demo);

  function showMessage(table, key, text, kind = 'error') {
    const entry = fields.get(`${table} ${key}`);
    if (!entry) return;
    entry.message.textContent = text || '';
    entry.message.className = `message ${text ? kind : ''}`;
    entry.row.classList.toggle('bad', Boolean(text) && kind === 'error');
    if (text) entry.row.closest('details').open = true;
  }

  let warned = [];
  function showWarnings(warnings) {
    for (const entry of warned) if (!entry.row.classList.contains('bad')) showMessage(...entry.id, null);
    warned = [];
    for (const warning of warnings) {
      const entry = fields.get(`${warning.table} ${warning.key}`);
      if (!entry || entry.row.classList.contains('bad')) continue;
      showMessage(warning.table, warning.key, warning.message, 'warning');
      warned.push({ row: entry.row, id: [warning.table, warning.key] });
    }
  }

  // Every word must be in the key's names, its description or its table's, or a word the
  // descriptions use for it.
  const kSameAs = { tune: 'music', song: 'music', sound: 'music', color: 'colour', image: 'picture', background: 'clear' };
  function filter(text) {
    const words = text.trim().toLowerCase().split(/\s+/).filter(Boolean);
    for (const section of sections) {
      let shown = 0;
      for (const row of section.querySelectorAll('.field')) {
        const haystack = `${section.dataset.words} ${row.dataset.words}`;
        const match = words.every((word) => haystack.includes(word) || (kSameAs[word] && haystack.includes(kSameAs[word])));
        row.classList.toggle('hidden', !match);
        shown += match;
      }
      section.classList.toggle('hidden', shown === 0);
      section.open = words.length > 0 && shown > 0;
    }
  }

  // After a save the form shows the demo as saved: messages about refused values are stale.
  function clearMessages() {
    for (const [id, entry] of fields) {
      if (entry.row.classList.contains('bad')) showMessage(id.slice(0, id.indexOf(' ')), id.slice(id.indexOf(' ') + 1), null);
    }
  }

  return { fill, showMessage, showWarnings, filter, fields, clearMessages };
}
