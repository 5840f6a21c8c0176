#pragma once

#include <QWidget>

#include "app/Platform.h"
#include "app/Widgets.h"
#include "raster/Picture.h"

struct FormControls;
class ScrollBarHabits;

// The form of the window description: the picture of the three figures and, below it, the
// controls, each at its described place and with its described name. At 100 % it is the
// described 680 x 481 form; a larger picture pushes the controls down, at their own size.
class FormView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int FormWidth = 680, FormHeight = 481;
  // The longest edge length the edits take: 2.6649 Å, zinc's a, and room to spare.
  static constexpr int EdgeLength = 8;

  // Creates the controls into fc; tip gives the readout of a point of the picture.
  FormView(PlatformServices& platform, FormControls& fc, const Picture& surface,
           FigureView::Readout tip, QWidget* parent);

  FigureView* View() const { return view_; }
  // The picture at a scale (1 = the described one), the controls below it.
  void Set_Scale(double scale);
  double Scale() const { return scale_; }

  // Sizes a caption's box to its text by the window's label rule (the box described, grown away
  // from the side the caption is aligned to); run after every caption change.
  static void FitCaption(QWidget* control);

 private:
  void BuildControls(PlatformServices& platform, FormControls& fc, const Picture& surface,
                     FigureView::Readout tip);

  FigureView* view_ = nullptr;
  ScrollBarHabits* scrollHabits_ = nullptr;
  double scale_ = 1;
};
