// Any bytes given to the layout reader end in a tree or a clear error. A tree
// never nests deeper than the cap, and written out again (values quoted, two
// blanks a level) it reads back as the same tree.

#include "reports/LayoutTree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Write(const TLayoutNode& node, int depth, QString& out) {
    for (const TLayoutNode& child : node.Children) {
        out += QString(depth * 2, u' ') + child.Name + QStringLiteral(": \"") + child.Value +
               QStringLiteral("\"\n");
        Write(child, depth + 1, out);
    }
}

int Depth(const TLayoutNode& node) {
    int deepest = 0;
    for (const TLayoutNode& child : node.Children)
        deepest = std::max(deepest, 1 + Depth(child));
    return deepest;
}

bool Same(const TLayoutNode& a, const TLayoutNode& b) {
    if (a.Name != b.Name || a.Value != b.Value || a.Children.size() != b.Children.size())
        return false;
    for (size_t i = 0; i < a.Children.size(); ++i)
        if (!Same(a.Children[i], b.Children[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TLayoutNode tree;
    try {
        tree = ParseLayout(input, QStringLiteral("fuzz.layout"));
    } catch (const ELayoutFileError&) {
        return 0;
    }
    if (Depth(tree) > MaxLayoutDepth)
        abort();
    // A byte order mark first: the reader drops one there, so a name that
    // itself starts with U+FEFF keeps it.
    QString text = QString(QChar(0xFEFF));
    Write(tree, 0, text);
    const TLayoutNode again = ParseLayout(text.toUtf8(), QStringLiteral("again.layout"));
    if (!Same(again, tree)) {
        QString back;
        Write(again, 0, back);
        fprintf(stderr, "first:\n%s\nagain:\n%s\n", qPrintable(text), qPrintable(back));
        abort();
    }
    return 0;
}
