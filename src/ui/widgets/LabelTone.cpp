#include "ui/widgets/LabelTone.h"

#include "ui/style/TextStyle.h"

#include <QEvent>
#include <QLabel>

namespace quillpane {

namespace {

constexpr const char *kLight = "quillpaneToneLight";
constexpr const char *kDark = "quillpaneToneDark";

void apply(QLabel *label)
{
    const AdaptiveColor tone { label->property(kLight).value<QColor>(),
                               label->property(kDark).value<QColor>() };
    const QColor color = resolvedColor(tone, *label);
    if (label->palette().color(QPalette::WindowText) != color)
        setLabelColor(label, color);
}

// One filter for every toned label: a palette change re-resolves the tone.
class ToneFilter : public QObject
{
    Q_OBJECT
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            if (auto *label = qobject_cast<QLabel *>(watched))
                apply(label);
        return false;
    }
};

} // namespace

void setLabelTone(QLabel *label, const AdaptiveColor &tone, double opacity)
{
    // Kept for the life of the process; labels only borrow it.
    static ToneFilter *filter = new ToneFilter;
    const bool first = !label->property(kLight).isValid();
    label->setProperty(kLight, withAlpha(tone.light, opacity));
    label->setProperty(kDark, withAlpha(tone.dark, opacity));
    if (first)
        label->installEventFilter(filter);
    apply(label);
}

} // namespace quillpane

#include "LabelTone.moc"
