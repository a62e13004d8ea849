/*
 * Lays out the page and ties its controls to the model in a loop: a control's change goes to a
 * model setter, then Refresh reads the values back into the sliders, bars, fields and labels. What
 * the user sees is therefore what the model accepted, not merely what was entered. Refresh must
 * not set off the setters again, so it blocks the sliders' signals and relies on the fields
 * reporting only the user's typing. The plan image and the preview work with the model directly.
 */
#include "params/ui/projection_page.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace moravane {

TProjectionPage::TProjectionPage(TParametersModel& model, QWidget* parent) : QWidget(parent), Model_(model) {
  // Positioning: the plan image fills the group.
  auto* positioning = new QGroupBox(QStringLiteral("Positioning"));
  Location_ = new TLocationBox(model);
  auto* positioningLayout = new QVBoxLayout(positioning);
  positioningLayout->addWidget(Location_, 0, Qt::AlignCenter);

  // Heights of camera and target, in the steps of the map's heights.
  auto* heights = new QGroupBox(QStringLiteral("Heights"));
  auto* heightsLayout = new QFormLayout(heights);
  // The three lambdas are the field's whole link to the model: one takes typed text, one takes a
  // number after a step, and one fetches the field that the step starts from.
  ViewAlt_ = AddField(QStringLiteral("ViewAlt"), QStringLiteral("Set camera height"),
                      [this](std::string t) { Model_.SetViewAltText(std::move(t)); },
                      [this](long long v) { Model_.SetViewAlt(v); }, [this]() -> const TNumberField& { return Model_.ViewAlt(); });
  TargetAlt_ = AddField(QStringLiteral("TargetAlt"), QStringLiteral("Set target height"),
                      [this](std::string t) { Model_.SetTargetAltText(std::move(t)); },
                      [this](long long v) { Model_.SetTargetAlt(v); }, [this]() -> const TNumberField& { return Model_.TargetAlt(); });
  heightsLayout->addRow(QStringLiteral("Camera"), ViewAlt_);
  heightsLayout->addRow(QStringLiteral("Target  "), TargetAlt_);

  // The light source, in degrees.
  auto* light = new QGroupBox(QStringLiteral("Light Source"));
  auto* lightLayout = new QFormLayout(light);
  LightAlt_ = AddField(QStringLiteral("LightAlt"), QStringLiteral("Light source altitude, 0 to 90 degrees"),
                      [this](std::string t) { Model_.SetLightAltText(std::move(t)); },
                      [this](long long v) { Model_.SetLightAlt(v); }, [this]() -> const TNumberField& { return Model_.LightAlt(); });
  LightAz_ = AddField(QStringLiteral("LightAz"), QStringLiteral("Light source azimuth, 0 to 355 degrees"),
                      [this](std::string t) { Model_.SetLightAzText(std::move(t)); },
                      [this](long long v) { Model_.SetLightAz(v); }, [this]() -> const TNumberField& { return Model_.LightAz(); });
  lightLayout->addRow(QStringLiteral("Altitude"), LightAlt_);
  lightLayout->addRow(QStringLiteral("Azimuth"), LightAz_);

  // The preview with its pan scroll bars below and beside it.
  auto* preview = new QGroupBox(QStringLiteral("Preview"));
  Preview_ = new TPreviewBox(model);
  PanX_ = new QScrollBar(Qt::Horizontal);
  PanX_->setObjectName(QStringLiteral("PanXScroll"));
  // The range is set before Connect is called, since a range that moves the current value would
  // emit valueChanged and write that value into the model.
  PanX_->setRange(kPanXRange.Min, kPanXRange.Max);
  PanX_->setPageStep(20);
  PanX_->setToolTip(QStringLiteral("Pan the picture horizontally"));
  PanY_ = new QScrollBar(Qt::Vertical);
  PanY_->setObjectName(QStringLiteral("PanYScroll"));
  PanY_->setRange(kPanYRange.Min, kPanYRange.Max);
  PanY_->setPageStep(20);
  PanY_->setToolTip(QStringLiteral("Pan the picture vertically"));
  // The bars take the keyboard (arrows, Page Up and Down, Home and End) like the sliders.
  for (QScrollBar* bar : {PanX_, PanY_}) bar->setFocusPolicy(Qt::StrongFocus);
  // A pan of a pixel or two is invisible in the preview, but not in the picture: say it.
  PanValue_ = new QLabel;
  PanValue_->setObjectName(QStringLiteral("PanValue"));
  auto* previewLayout = new QGridLayout(preview);
  previewLayout->setSpacing(0);
  previewLayout->addWidget(Preview_, 0, 0);
  previewLayout->addWidget(PanY_, 0, 1);
  previewLayout->addWidget(PanX_, 1, 0);
  // The text spans both columns, so it can also use the width under the vertical bar.
  previewLayout->addWidget(PanValue_, 2, 0, 1, 2);
  // The empty column 2 and row 3 take up spare space, which keeps the scroll bars against the
  // fixed-size preview.
  previewLayout->setColumnStretch(2, 1);
  previewLayout->setRowStretch(3, 1);
  Connect(PanX_, [this](int v) { Model_.SetPanXScroll(v); });
  Connect(PanY_, [this](int v) { Model_.SetPanYScroll(v); });

  // Vertical scaling, magnification and perspective, and their defaults.
  auto* view = new QGroupBox(QStringLiteral("View"));
  auto* viewLayout = new QGridLayout(view);
  // The last argument is the page step in slider units: 10 here moves the shown scale by 0.20.
  Scale_ = AddSlider(viewLayout, 0, QStringLiteral("Vertical Scaling"), QStringLiteral("ScaleSlider"), kScaleRange, 10);
  Mag_ = AddSlider(viewLayout, 1, QStringLiteral("Magnification"), QStringLiteral("MagSlider"), kMagnificationRange, 5);
  Perspective_ =
      AddSlider(viewLayout, 2, QStringLiteral("Perspective"), QStringLiteral("PerspectiveSlider"), kPerspectiveRange, 25);
  Scale_.Slider->setToolTip(QStringLiteral("Vertical exaggeration of the heights"));
  Mag_.Slider->setToolTip(QStringLiteral("Size of the view in the picture"));
  Perspective_.Slider->setToolTip(QStringLiteral("Strength of the perspective"));
  Connect(Scale_.Slider, [this](int v) { Model_.SetScaleSlider(v); });
  Connect(Mag_.Slider, [this](int v) { Model_.SetMagSlider(v); });
  Connect(Perspective_.Slider, [this](int v) { Model_.SetPerspectiveSlider(v); });
  auto* defaults = new QPushButton(QStringLiteral("Defaults"));
  defaults->setObjectName(QStringLiteral("SetProjDefaults"));
  defaults->setToolTip(QStringLiteral("Restore defaults"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // this one instead of OK.
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, [this] {
    Model_.SetProjDefaultsClick();
    // The model changes without any control having moved, so the new values have to be fetched
    // explicitly.
    Refresh();
  });
  viewLayout->addWidget(defaults, 3, 1, 1, 2, Qt::AlignRight);

  auto* fields = new QHBoxLayout;
  fields->addWidget(heights);
  fields->addWidget(light);
  auto* left = new QVBoxLayout;
  left->addWidget(positioning);
  left->addLayout(fields);
  auto* right = new QVBoxLayout;
  right->addWidget(preview);
  right->addWidget(view);
  // Giving the page its layout also makes the page the parent, and so the owner, of the group
  // boxes created above without one.
  auto* page = new QHBoxLayout(this);
  page->addLayout(left);
  page->addLayout(right);
  // Comes last because Refresh uses the sliders, bars, labels and fields, whose pointers are not
  // set before this point.
  Refresh();
}

// Creates a field that holds no number of its own. The callbacks are copied into the connections,
// so they last as long as the field does, and they reach the model through the page.
TSpinEdit* TProjectionPage::AddField(const QString& objectName, const QString& hint,
                                     std::function<void(std::string)> setText, std::function<void(long long)> setValue,
                                     std::function<const TNumberField&()> field) {
  auto* edit = new TSpinEdit;
  edit->setObjectName(objectName);
  edit->setToolTip(hint);
  // Typed text is passed on unconverted at each edit. If the model keeps it as typed, the Refresh
  // that follows leaves the field and its cursor alone, because SetText ignores equal text.
  connect(edit, &TSpinEdit::TextEdited, this, [this, setText](const QString& text) {
    setText(text.toStdString());
    Refresh();
  });
  connect(edit, &TSpinEdit::Stepped, this, [this, setValue, field](int steps) {
    // A step counts from the model's number, not from the displayed text: 120 with steps of -1
    // asks for 119, and Page Up, which sends 10, asks for 130. Widening first makes the addition
    // run in long long.
    setValue(static_cast<long long>(field().Value()) + steps);
    Refresh();
  });
  return edit;
}

// valueChanged also fires when code moves the control, so anything that sets a connected slider
// without blocking its signals runs the setter as well.
void TProjectionPage::Connect(QAbstractSlider* control, std::function<void(int)> set) {
  connect(control, &QAbstractSlider::valueChanged, this, [this, set](int value) {
    set(value);
    Refresh();
  });
}

// Safe to call from within a control's own handler, as the handlers here do. It copies values from
// the model to the widgets and never the other way.
void TProjectionPage::Refresh() {
  auto show = [](QAbstractSlider* control, int value) {
    // Without the blocker, setValue would emit valueChanged, call the setter and enter Refresh
    // again. The blocker ends with the lambda, so the user's next move is reported as usual.
    const QSignalBlocker block(control);
    control->setValue(value);
  };
  show(Scale_.Slider, Model_.ScaleSlider());
  show(Mag_.Slider, Model_.MagSlider());
  show(Perspective_.Slider, Model_.PerspectiveSlider());
  show(PanX_, Model_.PanXScroll());
  show(PanY_, Model_.PanYScroll());
  // Slider position 50 stands for a factor of 1, so 75 is shown as 1.50.
  Scale_.Value->setText(QString::number(Model_.ScaleSlider() / 50.0, 'f', 2));
  Mag_.Value->setText(QString::number(Model_.MagSlider()));
  // Here the unit is a hundredth: position 250 is shown as 2.50.
  Perspective_.Value->setText(QString::number(Model_.PerspectiveSlider() / 100.0, 'f', 2));
  PanValue_->setText(QStringLiteral("Pan  %1, %2").arg(Model_.PanXScroll()).arg(Model_.PanYScroll()));
  // The fields get the model's text, not a number formatted from its value, so the model decides
  // how an entry reads while it is being typed.
  ViewAlt_->SetText(QString::fromStdString(Model_.ViewAlt().Text()));
  TargetAlt_->SetText(QString::fromStdString(Model_.TargetAlt().Text()));
  LightAlt_->SetText(QString::fromStdString(Model_.LightAlt().Text()));
  LightAz_->SetText(QString::fromStdString(Model_.LightAz().Text()));
}

}  // namespace moravane
