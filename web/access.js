// The page's accessible tree: what the game's screen reader describes (the top layer's controls
// and texts, the board's cells by row and column) kept as elements laid over the canvas where
// each is drawn, so that the browser's screen reader can read, explore by touch and activate
// them, and a live log that says the game's announcements. An activation runs the game's
// own `activate` command, so it acts exactly as a tap on what the element stands for.
if (typeof window !== 'undefined' && typeof document !== 'undefined') (function () {
  var root = null, board = null, live = null;
  var elements = {};  // node id -> element, kept across updates so the reader's focus stays

  function activate(id) {
    if (window.memory && window.memory.run) window.memory.run('activate ' + id);
  }

  function setUp() {
    if (root) return;
    var style = document.createElement('style');
    // Invisible but laid out where the game draws each thing: readers find them by touch too.
    style.textContent =
      '#access{position:fixed;inset:0;pointer-events:none;overflow:hidden}' +
      '#access [data-id]{position:absolute;margin:0;padding:0;border:0;background:none;opacity:0;' +
      'font-size:1px;overflow:hidden;white-space:nowrap}' +
      '#access-live{position:fixed;left:0;top:0;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}';
    document.head.appendChild(style);
    root = document.createElement('div');
    root.id = 'access';
    board = document.createElement('div');
    board.setAttribute('role', 'grid');
    // A log: each announcement a line of its own, so a burst (a card, then the miss) is all read.
    live = document.createElement('div');
    live.id = 'access-live';
    live.setAttribute('role', 'log');
    live.setAttribute('aria-live', 'polite');
    document.body.appendChild(root);
    document.body.appendChild(live);
  }

  // Canvas pixels per CSS pixel: the game lays out in device pixels.
  function ratio() {
    var c = Module.canvas;
    return c && c.clientWidth ? c.width / c.clientWidth : 1;
  }

  function place(el, rect, k) {
    el.style.left = rect[0] / k + 'px';
    el.style.top = rect[1] / k + 'px';
    el.style.width = rect[2] / k + 'px';
    el.style.height = rect[3] / k + 'px';
  }

  function make(node) {
    var el;
    if (node.role === 'text') {
      el = document.createElement('p');
    } else if (node.role === 'cell') {
      el = document.createElement('div');
      el.setAttribute('role', 'gridcell');
      el.tabIndex = -1;
      el.addEventListener('keydown', function (e) {
        if (e.key !== 'Enter' && e.key !== ' ') return;
        e.preventDefault();
        activate(el.dataset.id);
      });
    } else {
      el = document.createElement('button');
      el.type = 'button';
      if (node.role === 'switch') el.setAttribute('role', 'switch');
    }
    if (node.role !== 'text')
      el.addEventListener('click', function (e) {
        e.preventDefault();
        activate(el.dataset.id);
      });
    el.dataset.id = node.id;
    el.dataset.role = node.role;
    return el;
  }

  function update(el, node) {
    if (node.role === 'text') {
      el.textContent = node.name;
      return;
    }
    var name = node.role === 'textbox' && node.value ? node.name + ': ' + node.value : node.name;
    el.setAttribute('aria-label', name);
    el.textContent = name;
    if (node.checked !== undefined) el.setAttribute('aria-checked', node.checked ? 'true' : 'false');
  }

  function tree(json) {
    setUp();
    var t = JSON.parse(json);
    var k = ratio();
    var seen = {};
    var rows = [];
    var order = [];
    t.nodes.forEach(function (node) {
      var el = elements[node.id];
      if (!el || el.dataset.role !== node.role) el = elements[node.id] = make(node);
      update(el, node);
      place(el, node.rect, k);
      seen[node.id] = true;
      if (node.role === 'cell') {
        (rows[node.row - 1] = rows[node.row - 1] || []).push(el);
        el.dataset.column = node.column;
      } else {
        order.push(el);
      }
    });
    Object.keys(elements).forEach(function (id) {
      if (seen[id]) return;
      elements[id].remove();
      delete elements[id];
    });
    // Reading order: the layer's controls and texts, the board's rows among them where it lies.
    order.forEach(function (el) { root.appendChild(el); });
    if (rows.length) {
      var rowEls = board.querySelectorAll(':scope > [role=row]');
      rows.forEach(function (cells, i) {
        var row = rowEls[i];
        if (!row) {
          row = document.createElement('div');
          row.setAttribute('role', 'row');
          board.appendChild(row);
        }
        cells.sort(function (a, b) { return a.dataset.column - b.dataset.column; });
        cells.forEach(function (c) { row.appendChild(c); });
      });
      for (var i = rows.length; i < rowEls.length; ++i) rowEls[i].remove();
      board.setAttribute('aria-rowcount', String(t.rows));
      board.setAttribute('aria-colcount', String(t.columns));
      root.appendChild(board);
    } else if (board.parentNode) {
      board.remove();
    }
  }

  var kept = 12;  // lines the log keeps
  var said = 0;
  function announce(text) {
    setUp();
    var line = document.createElement('p');
    line.textContent = text;
    live.appendChild(line);
    while (live.childElementCount > kept) live.firstElementChild.remove();
    live.dataset.said = String(++said);  // all lines ever, for tools that follow the log
  }

  Module.memoryAccess = { tree: tree, announce: announce };
})();
