#pragma once

// A grid the operator goes on looking through while the window waits on a worker: its
// rows follow left clicks, the navigation keys and the wheel (its scroll bars too). A
// double click, a right click or a typed key is still dropped (they edit a cell or open
// commands), and so is every click while the grid's own editor is open (another row
// clicked would commit it); the grid's owner refuses an edit that would start meanwhile.

class QAbstractItemView;

namespace ServedGrid {

void serveWhileWaiting(QAbstractItemView *grid);

} // namespace ServedGrid
