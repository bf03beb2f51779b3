#pragma once

// What the catalogue's symbols are made of, on its 16 by 16 grid: outlines drawn as strokes,
// slashes, warning and question marks, corner badges.

#include <QPainterPath>
#include <QPointF>

#include <utility>
#include <vector>

namespace quillpane::symbolPaths {

// Outlined shapes are drawn as their stroke, so every symbol still fills in one colour.
QPainterPath stroked(const QPainterPath &path, qreal width = 1.5);
// A slash across a glyph: a gap of gapWidth cut along the line, the line itself drawn in it.
QPainterPath slashed(const QPainterPath &base, QPointF from, QPointF to, qreal gapWidth);
QPainterPath trianglePath();
QPainterPath exclamation(qreal x, qreal top, qreal bottom);
QPainterPath questionMark(QPointF centre, qreal size);
// A small round badge in the lower right corner, cut free from the glyph under it.
QPainterPath withBadge(const QPainterPath &base, const QPainterPath &mark);
// The outlined circle of the grid, the base of the circled marks.
QPainterPath ring();
// A page with its upper right corner cut off, as a path still to be stroked.
QPainterPath pageOutline();
// A filled disc with a mark cut out of it; by default the one filling the whole grid.
QPainterPath discWithout(const QPainterPath &mark, QPointF centre = QPointF(8, 8), qreal radius = 7);

// A symbol's name and its drawing.
using NamedSymbol = std::pair<const char *, QPainterPath (*)()>;
// The symbols of the controls and the window chrome (SymbolCatalog_controls.cpp).
const std::vector<NamedSymbol> &controlSymbols();
// The symbols of the agent views (SymbolCatalog_agents.cpp).
const std::vector<NamedSymbol> &agentSymbols();
// The symbols of the cloud views (SymbolCatalog_cloud.cpp).
const std::vector<NamedSymbol> &cloudSymbols();
// The symbols of the item views (SymbolCatalog_items.cpp).
const std::vector<NamedSymbol> &itemSymbols();
// The symbols of the card editor and the settings forms (SymbolCatalog_forms.cpp).
const std::vector<NamedSymbol> &formSymbols();
// The card list and the rules editor (SymbolCatalog_lists.cpp).
const std::vector<NamedSymbol> &listSymbols();
// The symbols of the desktop panels and the notch (SymbolCatalog_surfaces.cpp).
const std::vector<NamedSymbol> &surfaceSymbols();
// The symbols of the figure and list item views (SymbolCatalog_figures.cpp).
const std::vector<NamedSymbol> &figureSymbols();

} // namespace quillpane::symbolPaths
