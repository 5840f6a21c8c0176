#pragma once

class PlatformServices;
class QWidget;
class WindowDocument;

// "Export data...": the figures in the circles, in mrd as the window normalises them (or the
// ones recalculated from the ODF when those are shown), as data other programs read: popLA's
// layout (.epf) or text columns alpha beta mrd (.txt), the layouts `pole-figures export` writes.
void Export_Data_Action(PlatformServices& platform, const WindowDocument& doc, QWidget* owner);
