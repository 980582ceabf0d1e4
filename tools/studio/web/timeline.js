// The layer schedule as a timeline: one row per schedule entry, named by its layer type, a
// bar from its start step to its end step on an axis in seconds. Dragging a bar moves both
// steps, dragging an end moves that step; the switch before a row is the entry's `on`.
// A step lasts step_units × 25 ms; the schedule starts over after schedule_length steps.
const kStepUnitSeconds = 0.025;

// "0 copper, 1 background, ..., 11 and 12 sine scrollers, ..." from the layer_type field.
function layerNames(schema) {
  const table = schema.tables.find((entry) => entry.table === 'velqrgi');
  const field = table.arrays[0].fields.find((entry) => entry.key === 'layer_type');
  const names = [];
  for (const item of field.meaning.replace(/^[^:]*:\s*/, '').split(/,\s*/)) {
    const pair = item.match(/^(\d+) and (\d+) (.*?)s?$/);
    if (pair) {
      names[pair[1]] = `${pair[3]} 1`;
      names[pair[2]] = `${pair[3]} 2`;
      continue;
    }
    const one = item.match(/^(\d+) (.*)$/);
    if (one) names[one[1]] = one[2];
  }
  return { names, count: table.arrays[0].count };
}

const element = (tag, className) => {
  const node = document.createElement(tag);
  if (className) node.className = className;
  return node;
};

export class Timeline {
  constructor(container, studio) {
    this.container = container;
    this.studio = studio;
    ({ names: this.names, count: this.count } = layerNames(studio.schema));
    this.axis = element('div', 'axis');
    this.corner = element('div', 'corner');
    this.rows = [];
    container.append(this.corner, this.axis);
    for (let i = 0; i < this.count; ++i) {
      const row = element('div', 'row');
      const label = element('label');
      const on = document.createElement('input');
      on.type = 'checkbox';
      on.addEventListener('change', () => studio.set('velqrgi', `entry[${i}].on`, on.checked));
      const name = element('span');
      label.append(on, ' ', name);
      const lane = element('div', 'lane');
      const bar = element('div', 'bar');
      const start = element('div', 'end start'), stop = element('div', 'end stop');
      bar.append(start, stop);
      lane.append(bar);
      row.append(label, lane);
      container.append(row);
      this.rows.push({ row, on, name, lane, bar });
      bar.addEventListener('pointerdown', (event) => this.drag(event, i, event.target === start ? 'start'
        : event.target === stop ? 'stop' : 'move'));
    }
    this.mark = element('div', 'restart-mark');
    this.mark.append(element('span'));
    this.playhead = element('div', 'playhead');
    container.append(this.mark, this.playhead);
    this.axis.addEventListener('click', (event) => {
      const box = this.axis.getBoundingClientRect();
      studio.preview.seek(((event.clientX - box.left) / box.width) * this.seconds);
    });
  }

  entry(i) {
    const table = this.demo.velqrgi || {};
    const given = (table.entry || [])[i] || {};
    return { layer: given.layer_type ?? 0, on: given.on === true || (typeof given.on === 'number' && given.on !== 0),
      start: given.start_step ?? 0, end: given.end_step ?? 0, given: Boolean((table.entry || [])[i]) };
  }

  update(demo) {
    if (this.dragging) return;
    this.demo = demo;
    const table = demo.velqrgi || {};
    this.stepSeconds = Math.max(1, table.step_units ?? 0) * kStepUnitSeconds;
    this.length = table.schedule_length ?? 0;
    let lastStep = this.length;
    for (let i = 0; i < this.count; ++i) {
      const { start, end } = this.entry(i);
      lastStep = Math.max(lastStep, start + 1, end);
    }
    // The axis runs to the start-over, or a little past the last step named, at least 60 s.
    this.steps = this.length > 0 ? this.length : Math.max(Math.ceil(lastStep * 1.2), Math.ceil(60 / this.stepSeconds));
    this.seconds = this.steps * this.stepSeconds;
    this.studio.preview.setLength(this.seconds);
    this.drawAxis();
    for (let i = 0; i < this.count; ++i) this.drawRow(i);
    // The dashed line is the start-over; the corner says how long a step is.
    this.mark.hidden = this.length <= 0;
    this.mark.style.left = `calc((100% - var(--label)) * ${this.length / this.steps})`;
    this.mark.firstChild.textContent = `starts over at step ${this.length} (${(this.length * this.stepSeconds).toFixed(1)} s)`;
    this.corner.textContent = `steps of ${this.stepSeconds.toFixed(3)} s${this.length > 0 ? '' : ', no start-over'}`;
  }

  drawAxis() {
    const ticks = [];
    const every = [1, 2, 5, 10, 15, 30, 60, 120, 300].find((step) => this.seconds / step <= 12) || 600;
    for (let t = 0; t < this.seconds - every / 3; t += every) {
      const tick = element('span', 'tick');
      tick.style.left = `${(100 * t) / this.seconds}%`;
      tick.textContent = `${t} s`;
      ticks.push(tick);
    }
    this.axis.replaceChildren(...ticks);
  }

  drawRow(i, override) {
    const { layer, on, start, end, given } = override || this.entry(i);
    const row = this.rows[i];
    // An entry draws only while its effect's master switch is on too.
    const switchKey = this.studio.schema.layerSwitches[layer];
    const switched = this.demo.velqdat || {};
    const effectOn = !switchKey || switched[switchKey] === true || (typeof switched[switchKey] === 'number' && switched[switchKey] !== 0);
    row.row.classList.toggle('off', !on || !effectOn);
    row.on.checked = on;
    row.name.textContent = `${i}: ${this.names[layer] ?? `layer type ${layer}`}${given ? '' : ' (not set)'}${effectOn ? '' : ' (effect off)'}`;
    row.row.title = `entry[${i}]: layer type ${layer}, steps ${start} to ${end === 0 ? 'the end' : end}` +
      (effectOn ? '' : `; velqdat.${switchKey} is off`);
    const last = end > 0 ? end : this.steps;
    row.bar.style.left = `${(100 * start) / this.steps}%`;
    row.bar.style.width = `${(100 * Math.max(0, last - start)) / this.steps}%`;
    row.bar.classList.toggle('open', end === 0);
  }

  showTime(seconds) {
    const within = this.length > 0 ? seconds % (this.length * this.stepSeconds) : seconds;
    this.playhead.style.left = `calc((100% - var(--label)) * ${Math.min(1, within / this.seconds)})`;
  }

  // Moves the bar with the pointer in whole steps; the steps are sent when it is let go.
  drag(event, i, part) {
    event.preventDefault();
    const lane = this.rows[i].lane.getBoundingClientRect();
    const original = this.entry(i);
    const stepsPerPixel = this.steps / lane.width;
    const x0 = event.clientX;
    let moved = { ...original };
    this.dragging = true;
    const onMove = (move) => {
      const delta = Math.round((move.clientX - x0) * stepsPerPixel);
      moved = { ...original };
      if (part === 'move') {
        moved.start = Math.max(0, original.start + delta);
        if (original.end > 0) moved.end = moved.start + (original.end - original.start);
      } else if (part === 'start') {
        moved.start = Math.max(0, Math.min(original.start + delta, (original.end || this.steps) - 1));
      } else {
        moved.end = Math.max(original.start + 1, (original.end || this.steps) + delta);
      }
      this.drawRow(i, moved);
    };
    const onUp = async () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      this.dragging = false;
      // Both steps in one change, so that the start never lies after the end, and one undo.
      const edits = [];
      if (moved.start !== original.start) edits.push({ table: 'velqrgi', key: `entry[${i}].start_step`, value: moved.start });
      if (moved.end !== original.end) edits.push({ table: 'velqrgi', key: `entry[${i}].end_step`, value: moved.end });
      if (edits.length) await this.studio.edit(edits);
      this.update(this.studio.demo);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  }
}
