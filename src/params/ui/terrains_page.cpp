/*
 * Builds the page's controls, passes what the user does with them to the shared parameters model,
 * and shows the model's state again. The data goes round in one direction: a control calls a model
 * method, then Refresh reads colours, names and slider values back from the model. Typing a name
 * is the exception, since the field already shows the new text. The page keeps no terrain data of
 * its own, so code that changes the model elsewhere must call Refresh. The constructor calls it
 * last, because it uses every swatch, name field, slider and value label.
 */
#include "params/ui/terrains_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "params/ui/cp1252_text.h"

namespace moravane {
namespace {

constexpr int kMaxNameLength = 30;  // characters a header's terrain name holds

}  // namespace

TTerrainsPage::TTerrainsPage(TParametersModel& model, TDialogs& dialogs, TOutputOptions saveOptions, QWidget* parent)
    : QWidget(parent), Model_(model), Dialogs_(dialogs), SaveOptions_(std::move(saveOptions)) {
  // Swatches are created without a parent; adding them to a group box's layout gives them their
  // owner. Swatches_ only points to them, indexed by terrain number.
  const auto makeSwatch = [this](int terrain) {
    auto* swatch = new TSwatch(terrain);
    Swatches_[static_cast<std::size_t>(terrain)] = swatch;
    // The standard terrain is always drawn by its own rules: its colour cannot be edited here.
    if (terrain != kTerrainBase) {
      swatch->SetSelectable(true);
      connect(swatch, &TSwatch::Pressed, this, [this](int t) {
        Model_.SelectShape(t);
        Refresh();
      });
    }
    return swatch;
  };

  auto* standard = new QGroupBox(QStringLiteral("Standard Terrains"));
  auto* standardLayout = new QGridLayout(standard);
  // Indexed by terrain number, so the order is fixed and there must be a caption for each terrain
  // below kFirstUserTerrain.
  const char* const captions[] = {"Standard",    "Water",        "Forest, Wood", "Buildings",
                                  "Road, Track", "Rock, Cliffs", "Sand",         "Snow, Ice"};
  for (int t = 0; t < kFirstUserTerrain; ++t) {
    standardLayout->addWidget(makeSwatch(t), t, 0);
    standardLayout->addWidget(new QLabel(QString::fromLatin1(captions[t])), t, 1);
  }
  // The empty row after the last one takes up spare height, which keeps the rows together at the
  // top.
  standardLayout->setRowStretch(kFirstUserTerrain, 1);

  auto* user = new QGroupBox(QStringLiteral("User Terrains"));
  auto* userLayout = new QGridLayout(user);
  for (int t = kFirstUserTerrain; t < kTerrainCount; ++t) {
    const int k = t - kFirstUserTerrain;
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("Edit%1").arg(t));
    name->setMaxLength(kMaxNameLength);
    name->setToolTip(QStringLiteral("Name of user terrain %1").arg(k + 1));
    // textEdited fires for the user's changes only, not for setText, so Refresh can fill the field
    // without writing the name back to the model. The lambda captures the terrain number t, not
    // the field's index k.
    connect(name, &QLineEdit::textEdited, this, [this, t](const QString& text) { Model_.SetUserName(t, Cp1252OfQString(text)); });
    Names_[static_cast<std::size_t>(k)] = name;
    // Eight names to a block, each block two grid columns wide: k = 9 gives row 1, column 2 for
    // the swatch and column 3 for its name.
    const int row = k % 8, column = (k / 8) * 2;
    userLayout->addWidget(makeSwatch(t), row, column);
    userLayout->addWidget(name, row, column + 1);
  }
  userLayout->setRowStretch(8, 1);

  auto* colour = new QGroupBox(QStringLiteral("Colour"));
  auto* colourLayout = new QGridLayout(colour);
  Red_ = AddColourSlider(QStringLiteral("RedSlide"), [this](int v) { Model_.SetRedSlide(v); });
  Green_ = AddColourSlider(QStringLiteral("GreenSlide"), [this](int v) { Model_.SetGreenSlide(v); });
  Blue_ = AddColourSlider(QStringLiteral("BlueSlide"), [this](int v) { Model_.SetBlueSlide(v); });
  int column = 0;
  for (auto [slider, caption] : {std::pair{Red_, "R"}, {Green_, "G"}, {Blue_, "B"}}) {
    auto* value = new QLabel;
    value->setAlignment(Qt::AlignCenter);
    // Room for three digits from the start, so that the layout does not shift when a value goes
    // from 99 to 100.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    // Values_ is filled in the order red, green, blue, the same order in which Refresh walks the
    // sliders.
    Values_[static_cast<std::size_t>(column)] = value;
    colourLayout->addWidget(value, 0, column, Qt::AlignHCenter);
    colourLayout->addWidget(slider, 1, column, Qt::AlignHCenter);
    colourLayout->addWidget(new QLabel(QString::fromLatin1(caption)), 2, column++, Qt::AlignHCenter);
  }

  auto* load = new QPushButton(QStringLiteral("Load"));
  load->setObjectName(QStringLiteral("Load"));
  load->setToolTip(QStringLiteral("Load terrain configurations"));
  auto* save = new QPushButton(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("Save"));
  save->setToolTip(QStringLiteral("Save terrain configurations"));
  auto* defaults = new QPushButton(QStringLiteral("Defaults"));
  defaults->setObjectName(QStringLiteral("Defaults"));
  defaults->setToolTip(QStringLiteral("Reset defaults terrain configurations"));
  // In a dialog, an auto-default button would be pressed by Enter typed in a name field.
  for (QPushButton* b : {load, save, defaults}) b->setAutoDefault(false);
  connect(load, &QPushButton::clicked, this, [this] {
    Model_.LoadClick(Dialogs_);
    Refresh();
  });
  connect(save, &QPushButton::clicked, this, [this] { Model_.SaveClick(Dialogs_, SaveOptions_); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    Model_.DefaultsClick();
    Refresh();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(load);
  buttons->addWidget(save);
  buttons->addWidget(defaults);
  buttons->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addWidget(standard);
  top->addWidget(user, 1);
  top->addWidget(colour);
  auto* page = new QVBoxLayout(this);
  page->addLayout(top);
  page->addLayout(buttons);
  Refresh();
}

QSlider* TTerrainsPage::AddColourSlider(const QString& objectName, std::function<void(int)> set) {
  auto* slider = new QSlider(Qt::Vertical);
  slider->setObjectName(objectName);
  // The range is set before valueChanged is connected: a value moved by the new range would
  // otherwise run Refresh while the page is still half built.
  slider->setRange(kColourRange.Min, kColourRange.Max);
  slider->setPageStep(16);
  slider->setToolTip(QStringLiteral("Colour of the selected terrain"));
  // The model takes the value first; Refresh then reads it back, so the slider, its label and the
  // swatch all show what the model holds.
  connect(slider, &QSlider::valueChanged, this, [this, set](int value) {
    set(value);
    Refresh();
  });
  return slider;
}

void TTerrainsPage::Refresh() {
  const TTerrainSwatches& s = Model_.Swatches();
  for (int t = 0; t < kTerrainCount; ++t)
    Swatches_[static_cast<std::size_t>(t)]->Show(s.Colours[static_cast<std::size_t>(t)], Model_.OutlineWidth(t));
  for (int t = kFirstUserTerrain; t < kTerrainCount; ++t) {
    QLineEdit* edit = Names_[static_cast<std::size_t>(t - kFirstUserTerrain)];
    const QString name = QStringOfCp1252(s.UserName(t));
    // setText puts the cursor at the end and drops the undo history, so a field that already shows
    // the name is left alone.
    if (edit->text() != name) edit->setText(name);
  }
  // The sliders edit the selected swatch: without one there is nothing for them to do.
  const bool selected = Model_.SelectedShape().has_value();
  const int values[] = {Model_.RedSlide(), Model_.GreenSlide(), Model_.BlueSlide()};
  int k = 0;
  for (QSlider* slider : {Red_, Green_, Blue_}) {
    // setValue emits valueChanged also when code calls it. Unblocked, it would write the value
    // back into the model and start another Refresh inside this one.
    const QSignalBlocker block(slider);
    slider->setValue(values[k]);
    slider->setEnabled(selected);
    Values_[static_cast<std::size_t>(k)]->setText(selected ? QString::number(values[k]) : QString());
    ++k;
  }
}

}  // namespace moravane
