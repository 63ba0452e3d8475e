// Documents with very long lines: titles of megabytes in the contents lists.
#include <QComboBox>
#include <QFontMetrics>

#include "app/contentsdrop.h"
#include "app_driver.h"

namespace tl::test {
namespace {

enum class Mode { List, Drop };

std::string modeName(Mode mode)
{
    return mode == Mode::List ? "list mode" : "drop-down mode";
}

// Prose of about `bytes` bytes without a line break, words drawn from `words` in turn.
std::string prose(std::size_t bytes, std::initializer_list<std::string_view> words)
{
    std::string text;
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        for (std::string_view word : words) {
            text += word;
            text += ' ';
        }
    }
    text.resize(bytes);
    while (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80)
        text.pop_back(); // no character cut in two at the end
    return text;
}

class LongTextTest : public AppFixture {
protected:
    // Writes `text` as the document of a one-entry catalogue and opens it in `mode`.
    void open(std::string_view text, Mode mode)
    {
        dir.write("doc.txt", text);
        writeCatalogue(dir.dir(), {{"Books", "Doc", "##", "doc.txt"}});
        ScriptedMessages quiet;
        const QString modeCaption = mode == Mode::List ? QStringLiteral("List contents")
                                                       : QStringLiteral("Drop down contents");
        chooseMenu(main, QStringLiteral("Interface"), modeCaption);
        openThroughMenu("Books", "Doc");
    }

    QAbstractItemModel *contents(Mode mode) const
    {
        return mode == Mode::List ? main->area_list->model() : main->area_drop->model();
    }
};

TEST_F(LongTextTest, HugeTitlesShowCutWithoutBreakingACharacter)
{
    struct Case {
        const char *what;
        std::string title;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII words", prose(1 << 20, {"heading", "of", "a", "long", "line"}), true},
        {"one ASCII word", std::string(1 << 20, 'W'), true},
        // Characters of two, three and four bytes, so that a cut by bytes lands inside one.
        {"UTF-8", prose(1 << 20, {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80x"}), true},
        {"not UTF-8", prose(1 << 20, {"caf\xE9", "cr\xE8me"}), false},
    };
    for (Mode mode : {Mode::List, Mode::Drop}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(modeName(mode) + ", " + c.what);
            open("## " + c.title + "\nbody\n## short\n", mode);
            QAbstractItemModel *model = contents(mode);
            ASSERT_EQ(model->rowCount(), 2);
            const QString full = c.utf8 ? QString::fromUtf8(c.title.data(), c.title.size())
                                        : QString::fromLatin1(c.title.data(), c.title.size());
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole}) {
                SCOPED_TRACE(role == Qt::DisplayRole ? "shown" : "tip");
                QString shown = model->index(0, 0).data(role).toString();
                EXPECT_LE(shown.size(), 1000);
                EXPECT_GE(shown.size(), 100);
                if (shown.endsWith(QChar(0x2026)))
                    shown.chop(1);
                EXPECT_TRUE(full.startsWith(shown)) << "a cut title is the start of the title";
                EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
                EXPECT_EQ(model->index(1, 0).data(role).toString(), "short");
            }
            if (mode == Mode::Drop) {
                // The opened list makes room for the widest title as it is shown (summed
                // letter by letter, which may come out a little wider than the title).
                const QFontMetrics metrics(main->area_drop->view()->font());
                const int shownWidth =
                    metrics.horizontalAdvance(model->index(0, 0).data().toString());
                EXPECT_GE(main->area_drop->widestTitleWidth(), shownWidth);
                EXPECT_LE(main->area_drop->widestTitleWidth(), shownWidth + shownWidth / 50 + 2);
            }
        }
    }
}

} // namespace
} // namespace tl::test
