#include "ui/qt/save_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace qz {

namespace {

// Room for the four columns of the detail view in the window font, with the name column
// as wide as the rest.
constexpr QSize kSize(640, 420);

} // namespace

void SizeSaveDialog(QFileDialog& dialog, const QSize& available) {
    dialog.resize(kSize.boundedTo(available));
    // Qt's widths of its own dialog cut the type and date columns and their headers; the
    // name takes what the others leave.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int i = 1; i < header->count(); ++i) {
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        }
    }
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (sidebar != nullptr && splitter != nullptr && splitter->count() == 2) {
        const int width = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 4;
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({width, std::max(total - width, width)});
    }
}

} // namespace qz
