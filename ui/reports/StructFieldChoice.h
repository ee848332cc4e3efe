#pragma once

// What the structure editor decides without a widget: the names of its tree
// nodes, the alias path of a node and the path of a field, which fields its
// check list offers, the list of chosen fields with ticking and unticking, the
// node pictures, and the window's geometry.
//
// A node's text is a dotted path from the root: the master's class name, then
// the names of the nested data-set fields and references on the way. The
// chosen list holds field paths (node text, ".", field name) and the alias
// paths of the nodes they stand under, which a producer asks for when it
// decides whether to go into a nested data set.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// What a node of the tree holds.
enum class TStructNodeKind {
    Master,      // the data set shown at the root
    Detail,      // one of the producer's detail data sets
    NestedField, // a nested data-set field of its parent's data set
    Reference,   // an empty structure made for a reference field
};

// One node on the way up from a node to the top of the tree: its kind and the
// name it gives an alias path (a nested field's name, the master's class name).
struct TStructNodeStep {
    TStructNodeKind Kind;
    QString Name;
};

// The alias path of a node from the steps from it upward (the node first): a
// nested field adds its name, the master its class name when something was
// added below it, the other nodes nothing; joined with ".". Empty for the
// master itself and for the nodes of a detail data set that are not nested.
QString StructAliasPath(const QList<TStructNodeStep>& upward);

// A field's path under a node: the node's text, ".", the field's name.
QString StructFieldPath(const QString& nodeText, const QString& fieldName);

// The text of a child node: the node's text, ".", the name.
QString StructChildText(const QString& nodeText, const QString& name);

// The name a reference field gives its node: the field's name without its last
// three characters ("Team.Id" gives "Team", "Coach_Id" gives "Coach").
QString StructReferenceName(const QString& fieldName);

// Whether the check list offers a field: only names without ".", as the fields
// of expanded parts and references have their own nodes' lists.
bool StructListsField(const QString& fieldName);

// The node's picture, by icon name: "checkbox-marked-outline" for a nested
// field, "close" for a detail data set, "check" for any other node holding a
// selector (a reference's, an empty copy at the root), "cancel" for the rest.
QString StructNodeIcon(TStructNodeKind kind, bool holdsSelector);
// The editor's pictures in the order of its image list.
QStringList StructEditorIcons();

// The chosen fields. Paths are compared as the program's text lists compare
// them, without regard to case.
class TStructFieldChoice {
public:
    TStructFieldChoice() = default;
    explicit TStructFieldChoice(QStringList chosen) : FChosen(std::move(chosen)) {}

    const QStringList& Chosen() const { return FChosen; }
    bool IsChosen(const QString& path) const;

    // Ticking a field adds the alias path of its node (when not empty), then
    // the field's path, each only when not there yet. Unticking removes the
    // field's path alone: the alias path stays, as other fields of the node may
    // still be chosen.
    void Tick(const QString& aliasPath, const QString& fieldPath);
    void Untick(const QString& fieldPath);
    void SetTicked(const QString& aliasPath, const QString& fieldPath, bool ticked);

private:
    QStringList FChosen;
};

// The window's bounds on a monitor (its work area): at its top left, 100 x
// scale narrower and 80 x scale lower than it, each rounded.
QRect StructEditorBounds(const QRect& monitor, double scale);
// The width of the left and middle panes: a third of the window's, plus 2.
int StructPaneWidth(int windowWidth);
