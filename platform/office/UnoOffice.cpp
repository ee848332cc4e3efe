/*
 * Runs a headless office process and drives it over a UNO bridge. TUnoOfficeSuite starts the
 * process with its own profile, temporary folder and pipe, resolves the office's component context
 * through that pipe, and loads documents through the office's desktop. Documents, and the cursors,
 * tables, cells, fields, graphics, sheets and ranges reached from them, share one TUnoWatch and
 * send their remote calls through it. The watch kills an office that stops answering and turns UNO
 * exceptions into EOfficeError or EOfficeTimeout. WithRestart reconnects once after the office
 * dies, and Shutdown or RemoveOfficeLeftovers remove the folders and pipe sockets an office leaves
 * behind.
 */
#include "platform/office/UnoOffice.h"
#include "platform/office/UnoValues.h"

#include "platform/os/Process.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/StopRequest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XNamedRange.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSheetAnnotation.hpp>
#include <com/sun/star/sheet/XSheetAnnotationAnchor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XDependentTextField.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/PathSubstitution.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/util/XStringSubstitution.hpp>
#include <com/sun/star/view/PaperFormat.hpp>
#include <com/sun/star/view/PaperOrientation.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <rtl/bootstrap.hxx>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

#ifndef COURTNOTE_OFFICE_PROGRAM_DIR
// A build can set this default program folder. UnoOfficeProgramFolder returns it, and it supplies
// both the default soffice.bin path and the local type library and unorc used by LocalContext.
#define COURTNOTE_OFFICE_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

// The office restarts itself with this exit code after preparing a new profile.
constexpr int OfficeRestartExitCode = 81;

rtl::OUString ToOU(const QString& s) {
    return ToOUString(s);
}

QString FromOU(const rtl::OUString& s) {
    return FromOUString(s);
}

// Every error of the suite reaches the program as EOfficeError.
[[noreturn]] void RaiseCaught() {
    // getCaughtException only yields a value inside a catch handler, so this must only be called
    // from within one, as LocalCall and TUnoWatch::Call do.
    Any caught = cppu::getCaughtException();
    css::uno::Exception e;
    // Extracting into the base Exception recovers the Message of any derived UNO exception, while
    // the type name taken from the Any keeps the concrete type, such as DisposedException or
    // NoConnectException, which Connect and WithRestart compare against.
    caught >>= e;
    throw EOfficeError(FromOU(caught.getValueTypeName()), FromOU(e.Message));
}

// A call that only the local runtime answers.
template <typename F> auto LocalCall(F&& call) -> decltype(call()) {
    // No watch guards these calls: they run before any office process exists, so there would be
    // nothing to kill if they hung.
    try {
        return call();
    } catch (const css::uno::Exception&) {
        RaiseCaught();
    }
}

} // namespace

// Every call into the office runs under a time limit: an office that stops
// answering would otherwise hold the program for good. When a call has not
// returned in time, a watchdog thread ends the office's process by its id;
// the bridge then fails the waiting call, and the caller is told that the
// office did not answer. Calls made within a call share its limit.
class TUnoWatch {
public:
    // The program path is used only in the timeout message. The limit applies from the next
    // outermost Call on.
    TUnoWatch(QString program, int timeoutMs)
        : FProgram(std::move(program)), FTimeoutMs(timeoutMs) {}
    // Runs when the last document or suite state holding this watch lets go of it. FStop is set
    // under the lock so Run cannot miss it between its check and its wait, and the join waits for
    // the thread to leave its loop.
    ~TUnoWatch() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }
    TUnoWatch(const TUnoWatch&) = delete;
    TUnoWatch& operator=(const TUnoWatch&) = delete;

    // Set again after every start, including a self-restart of the office, so a kill always
    // targets the process currently serving the bridge.
    void SetProcess(qint64 processId) {
        std::lock_guard lock(FMutex);
        FProcessId = processId;
    }
    // The time limit of the calls to come.
    void SetTimeout(int timeoutMs) {
        std::lock_guard lock(FMutex);
        FTimeoutMs = timeoutMs;
    }
    int Timeout() const {
        std::lock_guard lock(FMutex);
        return FTimeoutMs;
    }
    // True once the office was ended for not answering.
    bool Fired() const {
        std::lock_guard lock(FMutex);
        return FFired;
    }

    // Arm runs before the call and the scope guard disarms on every exit, including exceptions.
    // Only UNO exceptions are translated. An EOfficeError raised by a nested Call or TryCall, or a
    // C++ exception such as std::bad_cast, passes through unchanged.
    template <typename F> auto Call(F&& call) -> decltype(call()) {
        Arm();
        TScopeExit disarm([this] { Disarm(); });
        try {
            return call();
        } catch (const css::uno::Exception&) {
            // Once the watch has killed the office, the bridge fails the waiting call with its own
            // UNO error; reporting the timeout instead tells the caller why.
            if (Fired())
                RaiseTimeout();
            RaiseCaught();
        }
    }

    // The limit is shown in seconds: a 2500 ms limit reads "2.5 seconds".
    [[noreturn]] void RaiseTimeout() const {
        throw EOfficeTimeout("com.sun.star.uno.RuntimeException",
                             QStringLiteral("%1 did not answer within %2 seconds and was ended")
                                 .arg(FProgram)
                                 .arg(Timeout() / 1000.0));
    }

private:
    // Only the outermost call sets the deadline, so nested calls share it. For example, with a 10
    // s limit, an outer call at t=0 and a nested call at t=8 both end at t=10. The thread starts
    // lazily on the first call, and the notify lets Run pick up the new deadline.
    void Arm() {
        std::lock_guard lock(FMutex);
        if (FDepth++ == 0)
            FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeoutMs);
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
        FWake.notify_all();
    }
    // FDeadline is left as it was. Run ignores it while FDepth is zero and waits until the next
    // Arm.
    void Disarm() {
        std::lock_guard lock(FMutex);
        --FDepth;
    }
    // The watchdog loop holds the lock except while waiting. At most one kill is made per watch,
    // because FFired stays set and Shutdown replaces the whole state, watch included.
    void Run() {
        std::unique_lock lock(FMutex);
        while (!FStop) {
            // There is nothing to time while idle or after firing, so the thread sleeps until Arm
            // or the destructor notifies it.
            if (FDepth == 0 || FFired) {
                FWake.wait(lock);
                continue;
            }
            // A copy of the deadline taken before waiting lets the check below notice that an
            // outer call ended and a new one re-armed in the meantime, so a later call is not
            // killed on an older call's deadline.
            const auto deadline = FDeadline;
            FWake.wait_until(lock, deadline);
            // Every condition is checked again, because the wait also returns on notify or
            // spuriously. Only a still-running call whose own deadline has truly passed is ended.
            if (!FStop && FDepth > 0 && !FFired && FDeadline == deadline &&
                std::chrono::steady_clock::now() >= deadline) {
                // FFired is set under the lock before the kill, so when the bridge fails the
                // waiting call, Call and TryCall already see Fired() as true.
                FFired = true;
                if (FProcessId > 0)
                    ::kill(pid_t(FProcessId), SIGKILL);
            }
        }
    }

    const QString FProgram;
    // Mutable so that const accessors such as Fired and Timeout can lock it.
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::thread FThread;
    int FTimeoutMs;
    qint64 FProcessId = 0;
    // Nesting depth of calls in progress. Zero means no office call is running.
    int FDepth = 0;
    // Sticky once set. Users of the watch read it to tell a killed office from an ordinary
    // failure.
    bool FFired = false;
    bool FStop = false;
    // Deadline of the outermost call in progress.
    std::chrono::steady_clock::time_point FDeadline;
};

namespace {

using TWatch = std::shared_ptr<TUnoWatch>;

template <typename F> auto Call(const TWatch& watch, F&& call) -> decltype(call()) {
    return watch->Call(std::forward<F>(call));
}

// A call that fails by the suite's own error gives an empty answer instead;
// an office that does not answer is an error all the same.
template <typename F> auto TryCall(const TWatch& watch, F&& call) -> decltype(call()) {
    // Lookups use this to turn a missing name or an out-of-range index into a null Reference or
    // empty Any, so callers can return nullptr. A timeout is never hidden this way, because the
    // office is gone and later calls would fail anyway.
    try {
        return watch->Call(std::forward<F>(call));
    } catch (const EOfficeError&) {
        if (watch->Fired())
            throw;
        return {};
    }
}

} // namespace

namespace {

// Keeps the callers' order and converts each value with VariantToUnoAny. An empty list gives an
// empty sequence.
Sequence<css::beans::PropertyValue> ToArgs(const TOfficeProperties& args) {
    Sequence<css::beans::PropertyValue> seq(sal_Int32(args.size()));
    auto* out = seq.getArray();
    for (const TOfficeProperty& p : args) {
        out->Name = ToOU(p.Name);
        out->Value = VariantToUnoAny(p.Value);
        ++out;
    }
    return seq;
}

// Printer and print settings the suite takes only in their own types.
Sequence<css::beans::PropertyValue> ToPrintArgs(const TOfficeProperties& args) {
    // Only integer values under these three names are retyped; other entries pass unchanged. For
    // example, CopyCount 2 becomes a sal_Int16, and PaperOrientation 1 becomes the enum value 1.
    Sequence<css::beans::PropertyValue> seq = ToArgs(args);
    for (css::beans::PropertyValue* p = seq.getArray(); p != seq.getArray() + seq.getLength();
         ++p) {
        sal_Int32 n = 0;
        if (!(p->Value >>= n))
            continue;
        if (p->Name == "PaperOrientation")
            p->Value <<= css::view::PaperOrientation(n);
        else if (p->Name == "PaperFormat")
            p->Value <<= css::view::PaperFormat(n);
        else if (p->Name == "CopyCount")
            p->Value <<= sal_Int16(n);
    }
    return seq;
}

QStringList ToStringList(const Sequence<rtl::OUString>& names) {
    QStringList list;
    for (const rtl::OUString& n : names)
        list << FromOU(n);
    return list;
}

// ---------------------------------------------------------------------------
// Objects of a document

class TUnoObject : public virtual IOfficeObject {
public:
    // Base for every wrapper of an office object. It holds the shared watch, so even a document
    // that outlives the suite's connection still fails through the same translated errors.
    // IOfficeObject is a virtual base, so each wrapper that also implements another office
    // interface has one copy of it.
    TUnoObject(TWatch watch, Reference<css::uno::XInterface> object)
        : FWatch(std::move(watch)), FObject(std::move(object)) {}

    // Each property is read in its own nested TryCall, so one property that refuses to be read
    // gives an empty value instead of failing the whole list. All reads share the outer call's
    // time limit.
    TOfficeProperties Properties() const override {
        return Call(FWatch, [&] {
            TOfficeProperties list;
            Reference<css::beans::XPropertySet> props(FObject, UNO_QUERY_THROW);
            for (const css::beans::Property& p : props->getPropertySetInfo()->getProperties()) {
                Any value = TryCall(FWatch, [&] { return props->getPropertyValue(p.Name); });
                list.push_back({FromOU(p.Name), UnoAnyToVariant(value)});
            }
            return list;
        });
    }
    // Unlike Properties, an unknown or unreadable name raises EOfficeError here.
    Variant GetProperty(const QString& name) const override {
        return Call(FWatch, [&] {
            Reference<css::beans::XPropertySet> props(FObject, UNO_QUERY_THROW);
            return UnoAnyToVariant(props->getPropertyValue(ToOU(name)));
        });
    }
    void SetProperty(const QString& name, const Variant& value) override {
        Call(FWatch, [&] {
            Reference<css::beans::XPropertySet> props(FObject, UNO_QUERY_THROW);
            props->setPropertyValue(ToOU(name), VariantToUnoAny(value));
        });
    }
    // InsertField uses this to reach the UNO text field behind a wrapper.
    const Reference<css::uno::XInterface>& Object() const { return FObject; }

protected:
    TWatch FWatch;
    Reference<css::uno::XInterface> FObject;
};

// A distinct type so InsertField can recover the UNO object from an IOfficeTextField.
class TUnoTextField : public TUnoObject, public IOfficeTextField {
public:
    using TUnoObject::TUnoObject;
};

class TUnoFieldMaster : public TUnoObject, public IOfficeFieldMaster {
public:
    using TUnoObject::TUnoObject;
    // Disposing removes the master from the document. The wrapper stays, but later calls on it
    // fail.
    void Dispose() override {
        Call(FWatch,
             [&] { Reference<css::lang::XComponent>(FObject, UNO_QUERY_THROW)->dispose(); });
    }
};

class TUnoTextTable;

// Inserts at its cursor into the text it was made for: a document body or a table cell. FFactory
// is the document's factory, used to create tables.
class TUnoTextCursor : public TUnoObject, public IOfficeTextCursor {
public:
    TUnoTextCursor(TWatch watch, Reference<css::text::XText> text,
                   Reference<css::text::XTextCursor> cursor,
                   Reference<css::lang::XMultiServiceFactory> factory)
        : TUnoObject(std::move(watch), cursor), FText(std::move(text)), FCursor(std::move(cursor)),
          FFactory(std::move(factory)) {}

    void InsertString(const QString& text) override {
        Call(FWatch, [&] { FText->insertString(Range(), ToOU(text), false); });
    }
    void InsertLineBreak() override {
        Call(FWatch, [&] {
            FText->insertControlCharacter(Range(), css::text::ControlCharacter::LINE_BREAK, false);
        });
    }
    // The field must be a TUnoTextField made by this code. Any other type makes dynamic_cast throw
    // std::bad_cast, which Call passes through untranslated.
    void InsertField(IOfficeTextField& field) override {
        Call(FWatch, [&] {
            Reference<css::text::XTextContent> content(dynamic_cast<TUnoTextField&>(field).Object(),
                                                       UNO_QUERY_THROW);
            FText->insertTextContent(Range(), content, false);
        });
    }
    std::unique_ptr<IOfficeTextTable> InsertTextTable(const QString& name, int rows,
                                                      int columns) override;

private:
    // XTextCursor derives from XTextRange, so the cursor itself serves as the insertion position
    // with absorb false.
    Reference<css::text::XTextRange> Range() const {
        return Reference<css::text::XTextRange>(FCursor.get());
    }
    Reference<css::text::XText> FText;
    Reference<css::text::XTextCursor> FCursor;
    Reference<css::lang::XMultiServiceFactory> FFactory;
};

class TUnoTextCell : public TUnoObject, public IOfficeTextCell {
public:
    // The cell's XText is queried once here; a table cell that is not a text lets the query throw.
    // The name kept is the one asked for, not read back from the office.
    TUnoTextCell(TWatch watch, Reference<css::table::XCell> cell, QString name,
                 Reference<css::lang::XMultiServiceFactory> factory)
        : TUnoObject(std::move(watch), cell), FText(cell, UNO_QUERY_THROW), FName(std::move(name)),
          FFactory(std::move(factory)) {}

    QString Name() const override { return FName; }
    QString Text() const override {
        return Call(FWatch, [&] { return FromOU(FText->getString()); });
    }
    void ClearText() override {
        Call(FWatch, [&] { FText->setString(rtl::OUString()); });
    }
    // The cursor starts at the end of the cell's text, so insertions append to what is there.
    std::unique_ptr<IOfficeTextCursor> CreateCursor() override {
        return Call(FWatch, [&] {
            Reference<css::text::XTextCursor> cursor =
                FText->createTextCursorByRange(FText->getEnd());
            return std::make_unique<TUnoTextCursor>(FWatch, FText, cursor, FFactory);
        });
    }

private:
    Reference<css::text::XText> FText;
    QString FName;
    Reference<css::lang::XMultiServiceFactory> FFactory;
};

class TUnoTextTable : public TUnoObject, public IOfficeTextTable {
public:
    TUnoTextTable(TWatch watch, Reference<css::text::XTextTable> table,
                  Reference<css::lang::XMultiServiceFactory> factory)
        : TUnoObject(std::move(watch), table), FTable(std::move(table)),
          FFactory(std::move(factory)) {}

    QString Name() const override {
        return Call(FWatch, [&] {
            return FromOU(Reference<css::container::XNamed>(FTable, UNO_QUERY_THROW)->getName());
        });
    }
    int RowCount() const override {
        return Call(FWatch, [&] { return int(FTable->getRows()->getCount()); });
    }
    void InsertRows(int index, int count) override {
        Call(FWatch, [&] { FTable->getRows()->insertByIndex(index, count); });
    }
    void RemoveRows(int index, int count) override {
        Call(FWatch, [&] { FTable->getRows()->removeByIndex(index, count); });
    }
    // Whether the table reports an unknown cell name by throwing or by returning no cell, the
    // caller gets nullptr.
    std::unique_ptr<IOfficeTextCell> CellByName(const QString& name) override {
        Reference<css::table::XCell> cell =
            TryCall(FWatch, [&] { return FTable->getCellByName(ToOU(name)); });
        if (!cell.is())
            return nullptr;
        return std::make_unique<TUnoTextCell>(FWatch, cell, name, FFactory);
    }
    void Dispose() override {
        Call(FWatch, [&] { FTable->dispose(); });
    }

private:
    Reference<css::text::XTextTable> FTable;
    Reference<css::lang::XMultiServiceFactory> FFactory;
};

// The table is created by the document's factory, named if a name was given, and sized by
// initialize before it is placed at the cursor. The wrapper returned refers to the same table that
// was inserted.
std::unique_ptr<IOfficeTextTable> TUnoTextCursor::InsertTextTable(const QString& name, int rows,
                                                                  int columns) {
    return Call(FWatch, [&] {
        Reference<css::text::XTextTable> table(
            FFactory->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        if (!name.isEmpty())
            Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->setName(ToOU(name));
        table->initialize(rows, columns);
        FText->insertTextContent(Range(), Reference<css::text::XTextContent>(table.get()), false);
        return std::make_unique<TUnoTextTable>(FWatch, table, FFactory);
    });
}

class TUnoGraphic : public TUnoObject, public IOfficeGraphic {
public:
    TUnoGraphic(TWatch watch, Reference<css::beans::XPropertySet> object, QString name,
                Reference<css::uno::XComponentContext> context)
        : TUnoObject(std::move(watch), object), FProps(std::move(object)), FName(std::move(name)),
          FContext(std::move(context)) {}

    QString Name() const override { return FName; }
    // Gives an empty string when the object has no graphic.
    QString OriginURL() const override {
        return Call(FWatch, [&] {
            Reference<css::beans::XPropertySet> graphic(FProps->getPropertyValue("Graphic"),
                                                        UNO_QUERY);
            rtl::OUString url;
            if (graphic.is())
                graphic->getPropertyValue("OriginURL") >>= url;
            return FromOU(url);
        });
    }
    // The graphic is loaded through a GraphicProvider in the office's own context, so the URL is
    // resolved by the office process, not by this program.
    void SetGraphicURL(const QString& url) override {
        Call(FWatch, [&] {
            Reference<css::graphic::XGraphicProvider> provider =
                css::graphic::GraphicProvider::create(FContext);
            Sequence<css::beans::PropertyValue> args(1);
            args.getArray()[0].Name = "URL";
            args.getArray()[0].Value <<= ToOU(url);
            FProps->setPropertyValue("Graphic", Any(provider->queryGraphic(args)));
        });
    }

private:
    Reference<css::beans::XPropertySet> FProps;
    QString FName;
    Reference<css::uno::XComponentContext> FContext;
};

// SetFormula writes through the cell's formula interface, while SetString writes plain text
// through its XText, so text that starts with "=" stays text.
class TUnoSheetCell : public TUnoObject, public IOfficeSheetCell {
public:
    TUnoSheetCell(TWatch watch, Reference<css::table::XCell> cell)
        : TUnoObject(std::move(watch), cell), FCell(std::move(cell)) {}

    QString Formula() const override {
        return Call(FWatch, [&] { return FromOU(FCell->getFormula()); });
    }
    void SetFormula(const QString& formula) override {
        Call(FWatch, [&] { FCell->setFormula(ToOU(formula)); });
    }
    void SetString(const QString& text) override {
        Call(FWatch, [&] {
            Reference<css::text::XText> cellText(FCell, UNO_QUERY_THROW);
            cellText->setString(ToOU(text));
        });
    }
    // Gives an empty string when the cell has no annotation anchor or its annotation has no text.
    QString Annotation() const override {
        return Call(FWatch, [&] {
            Reference<css::sheet::XSheetAnnotationAnchor> anchor(FCell, UNO_QUERY);
            if (!anchor.is())
                return QString();
            Reference<css::text::XTextRange> text(anchor->getAnnotation(), UNO_QUERY);
            return text.is() ? FromOU(text->getString()) : QString();
        });
    }

private:
    Reference<css::table::XCell> FCell;
};

// Gives the top-left cell of a range. For example, "B2:C3" yields B2, and a single-cell name
// yields that cell. A failing lookup gives nullptr.
std::unique_ptr<IOfficeSheetCell> FirstCell(const TWatch& watch,
                                            const Reference<css::table::XCellRange>& range) {
    Reference<css::table::XCell> cell =
        TryCall(watch, [&] { return range->getCellByPosition(0, 0); });
    if (!cell.is())
        return nullptr;
    return std::make_unique<TUnoSheetCell>(watch, cell);
}

// Counts and inserts rows through the range's column and row view. CellByPosition takes the column
// first and counts from the range's top-left corner. Out-of-range positions give nullptr.
class TUnoCellRange : public TUnoObject, public IOfficeCellRange {
public:
    TUnoCellRange(TWatch watch, Reference<css::table::XCellRange> range)
        : TUnoObject(std::move(watch), range), FRange(std::move(range)) {}

    int RowCount() const override {
        return Call(FWatch, [&] { return int(Lines()->getRows()->getCount()); });
    }
    int ColumnCount() const override {
        return Call(FWatch, [&] { return int(Lines()->getColumns()->getCount()); });
    }
    void InsertRows(int index, int count) override {
        Call(FWatch, [&] { Lines()->getRows()->insertByIndex(index, count); });
    }
    std::unique_ptr<IOfficeSheetCell> CellByPosition(int column, int row) override {
        Reference<css::table::XCell> cell =
            TryCall(FWatch, [&] { return FRange->getCellByPosition(column, row); });
        if (!cell.is())
            return nullptr;
        return std::make_unique<TUnoSheetCell>(FWatch, cell);
    }

private:
    Reference<css::table::XColumnRowRange> Lines() const {
        return Reference<css::table::XColumnRowRange>(FRange, UNO_QUERY_THROW);
    }
    Reference<css::table::XCellRange> FRange;
};

// Both lookups resolve names through getCellRangeByName, so a single cell and a range use the same
// syntax. Unknown names give nullptr.
class TUnoSheet : public TUnoObject, public IOfficeSheet {
public:
    TUnoSheet(TWatch watch, Reference<css::table::XCellRange> sheet)
        : TUnoObject(std::move(watch), sheet), FSheet(std::move(sheet)) {}

    std::unique_ptr<IOfficeSheetCell> CellByName(const QString& name) override {
        Reference<css::table::XCellRange> range =
            TryCall(FWatch, [&] { return FSheet->getCellRangeByName(ToOU(name)); });
        return range.is() ? FirstCell(FWatch, range) : nullptr;
    }
    std::unique_ptr<IOfficeCellRange> RangeByName(const QString& name) override {
        Reference<css::table::XCellRange> range =
            TryCall(FWatch, [&] { return FSheet->getCellRangeByName(ToOU(name)); });
        if (!range.is())
            return nullptr;
        return std::make_unique<TUnoCellRange>(FWatch, range);
    }

private:
    Reference<css::table::XCellRange> FSheet;
};

} // namespace

// ---------------------------------------------------------------------------
// The connection

struct TUnoOfficeSuite::TState {
    // Everything tied to one office process. Shutdown swaps in a fresh state, so a new office
    // never inherits a watch that has already fired.
    explicit TState(const TUnoOfficeOptions& options)
        : Watch(std::make_shared<TUnoWatch>(options.Program, options.CallTimeoutMs)) {}
    std::shared_ptr<TUnoWatch> Watch;
    std::unique_ptr<TProcessHandle> Process;
    // The office's temporary folder (its TMPDIR) and the name of the pipe it
    // listens on: both named after this program, removed when the office has
    // ended, and by the next start when this program died first.
    std::unique_ptr<QTemporaryDir> Temp;
    QString Pipe;
    Reference<css::uno::XComponentContext> Context; // the office's
    // Set only once Connect has fully succeeded. IsConnected checks for it.
    Reference<css::frame::XDesktop2> Desktop;
};

namespace {

// The local runtime is bootstrapped once per process from the office's unorc. Static
// initialization is thread-safe, and if the bootstrap throws, the next call tries again, running
// the setup again as well.
Reference<css::uno::XComponentContext> LocalContext() {
    // The types of the office's API travel over the bridge: the local type
    // library must know them as well as the runtime's own.
    static Reference<css::uno::XComponentContext> context = [] {
        const QString folder = UnoOfficeProgramFolder();
        const QString programUrl = QUrl::fromLocalFile(folder).toString();
        rtl::Bootstrap::set("URE_MORE_TYPES", ToOU(programUrl + "/types/offapi.rdb"));
        rtl::Bootstrap::set("URE_MORE_SERVICES", rtl::OUString());
        return LocalCall([&] {
            return cppu::defaultBootstrap_InitialComponentContext(ToOU(programUrl + "/unorc"));
        });
    }();
    return context;
}

// All interfaces are queried with UNO_QUERY_THROW. Calling a text method on a spreadsheet, or the
// reverse, therefore raises EOfficeError, not a crash. FContext is the office's context, passed on
// to graphics.
class TUnoDocument : public IOfficeDocument {
public:
    TUnoDocument(TWatch watch, Reference<css::lang::XComponent> component,
                 Reference<css::uno::XComponentContext> context)
        : FWatch(std::move(watch)), FComponent(std::move(component)), FContext(std::move(context)) {
    }

    void Store() override {
        Call(FWatch, [&] { Query<css::frame::XStorable>()->store(); });
    }
    void StoreAsURL(const QString& url, const TOfficeProperties& args) override {
        Call(FWatch, [&] { Query<css::frame::XStorable>()->storeAsURL(ToOU(url), ToArgs(args)); });
    }
    void StoreToURL(const QString& url, const TOfficeProperties& args) override {
        Call(FWatch, [&] { Query<css::frame::XStorable>()->storeToURL(ToOU(url), ToArgs(args)); });
    }
    void Dispose() override {
        Call(FWatch, [&] { FComponent->dispose(); });
    }
    // The same integer-to-type conversion as Print applies, so paper settings and copy counts can
    // be given as plain integers.
    void SetPrinter(const TOfficeProperties& args) override {
        Call(FWatch, [&] { Query<css::view::XPrintable>()->setPrinter(ToPrintArgs(args)); });
    }
    void Print(const TOfficeProperties& args) override {
        Call(FWatch, [&] { Query<css::view::XPrintable>()->print(ToPrintArgs(args)); });
    }
    QString Title() const override {
        return Call(FWatch, [&] { return FromOU(Info()->getTitle()); });
    }
    QString Description() const override {
        return Call(FWatch, [&] { return FromOU(Info()->getDescription()); });
    }
    void SetTitleAndDescription(const QString& title, const QString& description) override {
        Call(FWatch, [&] {
            Reference<css::document::XDocumentProperties> info = Info();
            info->setTitle(ToOU(title));
            info->setDescription(ToOU(description));
        });
    }

    std::unique_ptr<IOfficeTextCursor> CreateTextCursor() override {
        return Call(FWatch, [&] {
            Reference<css::text::XText> text = Query<css::text::XTextDocument>()->getText();
            return std::make_unique<TUnoTextCursor>(FWatch, text, text->createTextCursor(),
                                                    Factory());
        });
    }
    QStringList FieldMasterNames() const override {
        return Call(FWatch, [&] { return ToStringList(Masters()->getElementNames()); });
    }
    // An unknown master name gives nullptr instead of an error.
    std::unique_ptr<IOfficeFieldMaster> FieldMasterByName(const QString& name) override {
        Reference<css::uno::XInterface> master = TryCall(FWatch, [&] {
            return Reference<css::uno::XInterface>(Masters()->getByName(ToOU(name)), UNO_QUERY);
        });
        if (!master.is())
            return nullptr;
        return std::make_unique<TUnoFieldMaster>(FWatch, master);
    }
    // The master gets its name and content and is attached to the field. Nothing is placed in the
    // text until the field is passed to a cursor's InsertField.
    std::unique_ptr<IOfficeTextField> CreateUserField(const QString& name,
                                                      const QString& content) override {
        return Call(FWatch, [&] {
            Reference<css::lang::XMultiServiceFactory> factory = Factory();
            Reference<css::text::XDependentTextField> field(
                factory->createInstance("com.sun.star.text.TextField.User"), UNO_QUERY_THROW);
            Reference<css::beans::XPropertySet> master(
                factory->createInstance("com.sun.star.text.FieldMaster.User"), UNO_QUERY_THROW);
            master->setPropertyValue("Name", Any(ToOU(name)));
            master->setPropertyValue("Content", Any(ToOU(content)));
            field->attachTextFieldMaster(master);
            return std::make_unique<TUnoTextField>(FWatch, field);
        });
    }
    // Text fields show their masters' current content only after this refresh.
    void RefreshTextFields() override {
        Call(FWatch, [&] {
            Reference<css::util::XRefreshable>(
                Query<css::text::XTextFieldsSupplier>()->getTextFields(), UNO_QUERY_THROW)
                ->refresh();
        });
    }
    QStringList TextTableNames() const override {
        return Call(FWatch, [&] { return ToStringList(Tables()->getElementNames()); });
    }
    std::unique_ptr<IOfficeTextTable> TextTableByName(const QString& name) override {
        Reference<css::text::XTextTable> table = TryCall(FWatch, [&] {
            return Reference<css::text::XTextTable>(Tables()->getByName(ToOU(name)), UNO_QUERY);
        });
        if (!table.is())
            return nullptr;
        return std::make_unique<TUnoTextTable>(FWatch, table, Factory());
    }
    // Every graphic object of the text is listed by name. An object that does not expose
    // properties fails the whole call.
    std::vector<std::unique_ptr<IOfficeGraphic>> GraphicObjects() override {
        return Call(FWatch, [&] {
            std::vector<std::unique_ptr<IOfficeGraphic>> list;
            Reference<css::container::XNameAccess> objects =
                Query<css::text::XTextGraphicObjectsSupplier>()->getGraphicObjects();
            for (const rtl::OUString& name : objects->getElementNames()) {
                Reference<css::beans::XPropertySet> object(objects->getByName(name),
                                                           UNO_QUERY_THROW);
                list.push_back(
                    std::make_unique<TUnoGraphic>(FWatch, object, FromOU(name), FContext));
            }
            return list;
        });
    }

    // An empty name selects the first sheet by index. An unknown name raises EOfficeError, unlike
    // the lookups that give nullptr.
    std::unique_ptr<IOfficeSheet> Sheet(const QString& name) override {
        return Call(FWatch, [&] {
            Reference<css::sheet::XSpreadsheets> sheets =
                Query<css::sheet::XSpreadsheetDocument>()->getSheets();
            Any sheet = name.isEmpty()
                            ? Reference<css::container::XIndexAccess>(sheets, UNO_QUERY_THROW)
                                  ->getByIndex(0)
                            : sheets->getByName(ToOU(name));
            return std::make_unique<TUnoSheet>(
                FWatch, Reference<css::table::XCellRange>(sheet, UNO_QUERY_THROW));
        });
    }
    QStringList NamedRangeNames() const override {
        return Call(FWatch, [&] { return ToStringList(NamedRanges()->getElementNames()); });
    }
    QString NamedRangeContent(const QString& name) const override {
        return Call(FWatch, [&] {
            Reference<css::sheet::XNamedRange> range(NamedRanges()->getByName(ToOU(name)),
                                                     UNO_QUERY_THROW);
            return FromOU(range->getContent());
        });
    }

private:
    template <typename T> Reference<T> Query() const {
        return Reference<T>(FComponent, UNO_QUERY_THROW);
    }
    Reference<css::lang::XMultiServiceFactory> Factory() const {
        return Query<css::lang::XMultiServiceFactory>();
    }
    Reference<css::document::XDocumentProperties> Info() const {
        return Query<css::document::XDocumentPropertiesSupplier>()->getDocumentProperties();
    }
    Reference<css::container::XNameAccess> Masters() const {
        return Query<css::text::XTextFieldsSupplier>()->getTextFieldMasters();
    }
    Reference<css::container::XNameAccess> Tables() const {
        return Query<css::text::XTextTablesSupplier>()->getTextTables();
    }
    // Named ranges are read from the document's "NamedRanges" property, not through a supplier
    // interface.
    Reference<css::container::XNameAccess> NamedRanges() const {
        return Reference<css::container::XNameAccess>(
            Query<css::beans::XPropertySet>()->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
    }

    TWatch FWatch;
    Reference<css::lang::XComponent> FComponent;
    Reference<css::uno::XComponentContext> FContext;
};

// Where the office's runtime makes its named pipes (as sockets), as it
// chooses: "/tmp", else "/var/tmp".
QString PipeFolder() {
    // Whichever folder is chosen must match the office's own choice, or the pipe files named below
    // would point at the wrong place.
    return ::access("/tmp", W_OK) == 0 ? QStringLiteral("/tmp") : QStringLiteral("/var/tmp");
}

// For example, user id 1000 and pipe name "x" give "/tmp/OSL_PIPE_1000_x".
QString PipeFile(const QString& name) {
    return QStringLiteral("%1/OSL_PIPE_%2_%3").arg(PipeFolder()).arg(::getuid()).arg(name);
}

QString ProfileUrl(const QString& profileFolder) {
    return QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded);
}

// The pipe by which an office of this profile hands requests to one already
// running: named after the MD5 of the profile's URL in UTF-16.
QString SingleOfficePipeFile(const QString& profileFolder) {
    // The profile URL is fully encoded and hashed byte for byte, so it must be spelled exactly as
    // the office spells it for the hash to match.
    const QString url = ProfileUrl(profileFolder);
    QByteArray utf16;
    for (const QChar c : url) {
        // Low byte first: "ab" becomes the bytes 61 00 62 00.
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    return PipeFile(
        QStringLiteral("SingleOfficeIPC_") +
        QString::fromLatin1(QCryptographicHash::hash(utf16, QCryptographicHash::Md5).toHex()));
}

// Removes a pipe's socket that no office listens on any more.
void RemoveDeadPipe(const QString& file) {
    // The address is zero-filled, and paths that would fill sun_path entirely are skipped, so the
    // copied path always stays zero-terminated.
    const QByteArray path = QFile::encodeName(file);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)) || !QFileInfo(file).exists())
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const bool answered =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    // Only a refused connection proves nobody listens. Any other failure, such as missing
    // permission, leaves the socket alone.
    if (!answered && error == ECONNREFUSED)
        QFile::remove(file);
}

QString DefaultProfileFolder() {
    // Under the application's cache location, so the office keeps the same profile across runs.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/office-profile";
}

} // namespace

QString UnoOfficeProgramFolder() {
    return QStringLiteral(COURTNOTE_OFFICE_PROGRAM_DIR);
}

// The defaults are filled in before the state is built, because the watch takes the program path
// and call limit from the final options.
TUnoOfficeSuite::TUnoOfficeSuite(TUnoOfficeOptions options) : FOptions(std::move(options)) {
    if (FOptions.Program.isEmpty())
        FOptions.Program = UnoOfficeProgramFolder() + "/soffice.bin";
    if (FOptions.ProfileFolder.isEmpty())
        FOptions.ProfileFolder = DefaultProfileFolder();
    FState = std::make_shared<TState>(FOptions);
}

TUnoOfficeSuite::~TUnoOfficeSuite() {
    Shutdown();
}

// A killed office still has a Desktop reference until Shutdown, so the watch is checked too.
bool TUnoOfficeSuite::IsConnected() const {
    return FState->Desktop.is() && !FState->Watch->Fired();
}

qint64 TUnoOfficeSuite::ProcessId() const {
    // Gives 0 when no office was started or it has exited.
    return FState->Process && FState->Process->IsRunning() ? FState->Process->ProcessId() : 0;
}

void TUnoOfficeSuite::Connect() {
    if (IsConnected())
        return;
    if (FState->Process)
        Shutdown(); // an office ended for not answering
    // The local runtime is set up before any office starts, so a bootstrap failure leaves nothing
    // running.
    Reference<css::uno::XComponentContext> local = LocalContext();
    QDir().mkpath(FOptions.ProfileFolder);
    // Id128 gives 32 hex digits with no braces or dashes, keeping the pipe name unique per
    // connection.
    const QString pipe = OwnTag() + QUuid::createUuid().toString(QUuid::Id128);
    // In the user's private folder: no other user can swap what it holds
    // before the next start removes it.
    QString privateFolder;
    try {
        privateFolder = PrivateTempFolder();
    } catch (const EInOutError& e) {
        throw EOfficeError("com.sun.star.connection.NoConnectException",
                           QStringLiteral("Cannot create a temporary folder for %1: %2")
                               .arg(FOptions.Program, e.Message()));
    }
    // QTemporaryDir replaces the six X characters with random ones.
    auto temp = std::make_unique<QTemporaryDir>(privateFolder + QLatin1Char('/') + OwnTag() +
                                                QStringLiteral("office-XXXXXX"));
    if (!temp->isValid())
        throw EOfficeError("com.sun.star.connection.NoConnectException",
                           QStringLiteral("Cannot create a temporary folder for %1: %2")
                               .arg(FOptions.Program, temp->errorString()));
    TProcessStart start;
    start.Program = FOptions.Program;
    // The profile and pipe are passed on the command line. The office accepts bridge connections
    // on the named pipe and offers its component context to them.
    start.Arguments = {"--headless",
                       "--invisible",
                       "--norestore",
                       "--nologo",
                       "--nodefault",
                       "--nolockcheck",
                       "--nofirststartwizard",
                       "-env:UserInstallation=" + ProfileUrl(FOptions.ProfileFolder),
                       "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
    start.Output = TProcessOutput::Discard;
    start.EndWithParent = true;
    // The office's temporary files land in the private folder made above.
    start.Environment = {QStringLiteral("TMPDIR=") + temp->path()};

    // Whatever fails from here ends the office that was started.
    TScopeExit stopOnFailure([this] { Shutdown(); });
    // The folder and pipe name are stored before the start, so the Shutdown run by the guard can
    // remove them if anything below fails.
    FState->Temp = std::move(temp);
    FState->Pipe = pipe;
    FState->Process = StartProcess(start);
    if (!FState->Process)
        throw EOfficeError("com.sun.star.connection.NoConnectException",
                           QStringLiteral("Cannot start %1").arg(FOptions.Program));
    // The watch needs the process id before the first resolve, so a resolve that hangs can end the
    // office.
    FState->Watch->SetProcess(FState->Process->ProcessId());
    Reference<css::bridge::XUnoUrlResolver> resolver =
        LocalCall([&] { return css::bridge::UnoUrlResolver::create(local); });
    const rtl::OUString url = ToOU("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    bool restarted = false;
    QDeadlineTimer deadline(FOptions.ConnectTimeoutMs);
    // Each resolve runs under the call limit. NoConnectException means the office is not listening
    // yet, so the loop retries; any other error, or a kill by the watch, ends the attempt.
    while (!FState->Context.is()) {
        try {
            FState->Watch->Call(
                [&] { FState->Context.set(resolver->resolve(url), UNO_QUERY_THROW); });
            break;
        } catch (const EOfficeError& e) {
            if (FState->Watch->Fired() ||
                e.TypeName() != "com.sun.star.connection.NoConnectException")
                throw;
        }
        // Waiting up to 250 ms for an exit also paces the retries while the office is still
        // starting.
        if (FState->Process->WaitForExit(250)) {
            const int code = FState->Process->ExitCode();
            // A new profile makes the office restart itself once; a code 0
            // means it handed the request to an office of the same profile.
            if (code == OfficeRestartExitCode && !restarted) {
                // Only one self-restart is accepted. A second exit with the same code fails with
                // that exit code.
                restarted = true;
                FState->Process = StartProcess(start);
                if (!FState->Process)
                    throw EOfficeError("com.sun.star.connection.NoConnectException",
                                       QStringLiteral("Cannot start %1").arg(FOptions.Program));
                FState->Watch->SetProcess(FState->Process->ProcessId());
            } else if (code != 0) {
                throw EOfficeError(
                    "com.sun.star.connection.NoConnectException",
                    QStringLiteral("%1 ended with exit code %2").arg(FOptions.Program).arg(code));
            }
        }
        // Checked every round, so a stop request ends a slow start within about a quarter of a
        // second.
        if (OperationStopped())
            throw EOfficeStopped("com.sun.star.connection.NoConnectException",
                                 OperationStoppedText());
        // The message shows whole seconds: 15000 ms gives "15", and 2500 ms gives "2".
        if (deadline.hasExpired())
            throw EOfficeTimeout("com.sun.star.connection.NoConnectException",
                                 QStringLiteral("LibreOffice did not answer within %1 seconds")
                                     .arg(FOptions.ConnectTimeoutMs / 1000));
    }
    FState->Desktop =
        Call(FState->Watch, [&] { return css::frame::Desktop::create(FState->Context); });
    // Only now is the office kept. Until here the guard would shut it down and IsConnected stays
    // false.
    stopOnFailure.Dismiss();
}

namespace {} // namespace

// Calls into an office that died are answered by DisposedException: the
// office is started again, once, and the call repeated. An office ended for
// not answering is not asked again.
template <typename F> auto TUnoOfficeSuite::WithRestart(F&& call) -> decltype(call()) {
    // Connects on first use and after a previous Shutdown.
    Connect();
    try {
        return Call(FState->Watch, call);
    } catch (const EOfficeError& e) {
        // A killed office is cleaned up at once, so the next call starts a fresh one.
        if (FState->Watch->Fired()) {
            Shutdown();
            throw;
        }
        // Other errors, such as a bad URL or argument, leave the connection in place.
        if (e.TypeName() != "com.sun.star.lang.DisposedException")
            throw;
    }
    // The call is repeated only once. If it fails again, the error reaches the caller.
    Shutdown();
    Connect();
    return Call(FState->Watch, call);
}

std::unique_ptr<IOfficeDocument>
TUnoOfficeSuite::LoadComponentFromURL(const QString& url, const QString& targetFrame,
                                      int searchFlags, const TOfficeProperties& args) {
    // The office serves only the program and shows nothing: its documents
    // open hidden unless asked otherwise (Calc in a shown frame of a
    // headless office crashes on its first idle).
    TOfficeProperties loadArgs = args;
    // Only an absent Hidden is added. A caller's own Hidden false is kept.
    if (std::none_of(args.begin(), args.end(),
                     [](const TOfficeProperty& p) { return p.Name == "Hidden"; }))
        loadArgs.push_back({"Hidden", true});
    return WithRestart([&]() -> std::unique_ptr<IOfficeDocument> {
        Reference<css::lang::XComponent> component = FState->Desktop->loadComponentFromURL(
            ToOU(url), ToOU(targetFrame), searchFlags, ToArgs(loadArgs));
        if (!component.is())
            return nullptr;
        // The document holds the watch of the office that loaded it. After a restart, old
        // documents still point at the old, dead office.
        return std::make_unique<TUnoDocument>(FState->Watch, component, FState->Context);
    });
}

// The variable is expanded by a PathSubstitution service created in the office's own context, so
// the value returned is the office's path, not this program's.
QString TUnoOfficeSuite::SubstitutePathVariable(const QString& variable) {
    return WithRestart([&] {
        Reference<css::util::XStringSubstitution> paths =
            css::util::PathSubstitution::create(FState->Context);
        return FromOU(paths->getSubstituteVariableValue(ToOU(variable)));
    });
}

void TUnoOfficeSuite::Shutdown() {
    // The state is swapped first, so the suite holds a fresh state before any step below can fail,
    // and a Shutdown run during Connect's failure handling gets a state of its own.
    std::shared_ptr<TState> state = std::exchange(FState, std::make_shared<TState>(FOptions));
    if (state->Desktop.is() && !state->Watch->Fired()) {
        // terminate gets the shorter shutdown limit. If the watch fires, it has already ended the
        // process.
        state->Watch->SetTimeout(FOptions.ShutdownTimeoutMs);
        try {
            state->Watch->Call([&] { state->Desktop->terminate(); });
        } catch (const EOfficeError&) {
            // The bridge goes down with the office: nothing to answer.
        }
    }
    // The bridge references are dropped before waiting, so nothing of the old office is used
    // again.
    state->Desktop.clear();
    state->Context.clear();
    // Waits up to the shutdown limit for the office to exit on its own, then kills it.
    if (state->Process && !state->Process->WaitForExit(FOptions.ShutdownTimeoutMs))
        state->Process->Kill();
    // An office ended at its limit leaves its temporary folder and pipes.
    if (state->Process && !state->Process->IsRunning()) {
        // Removes the office's temporary folder.
        state->Temp.reset();
        if (!state->Pipe.isEmpty())
            QFile::remove(PipeFile(state->Pipe));
        // The profile's single-office pipe is removed only if no office answers on it.
        RemoveDeadPipe(SingleOfficePipeFile(FOptions.ProfileFolder));
    }
}

QString TUnoOfficeSuite::TemporaryFolder() const {
    // Empty until Connect has created the folder, and again after Shutdown.
    return FState->Temp ? FState->Temp->path() : QString();
}

// Empty when no office was started.
QString TUnoOfficeSuite::PipeFileName() const {
    return FState->Pipe.isEmpty() ? QString() : PipeFile(FState->Pipe);
}

// Removes what offices of earlier runs left: their temporary folders in the user's private folder,
// their named pipe sockets in the shared pipe folder, and the profile's single-office pipe if
// nobody answers on it.
void RemoveOfficeLeftovers(const QString& profileFolder) {
    try {
        // Entries are matched by name, followed by a number and six random characters, just as
        // Connect names its temporary folders.
        RemoveStaleEntries(PrivateTempFolder(),
                           QStringLiteral("courtnote-(\\d+)-office-[A-Za-z0-9]{6}"));
    } catch (const EInOutError&) {
        // No folder of the user's own: nothing of this user's offices is there.
    }
    // The office's runtime makes its pipes in the shared folder whatever the
    // temporary folder: each goes as itself, and only one of this user.
    RemoveStaleEntries(PipeFolder(),
                       QStringLiteral("OSL_PIPE_%1_courtnote-(\\d+)-[0-9a-f]{32}").arg(::getuid()));
    // An empty profile folder means the default one, matching the suite constructor's default.
    RemoveDeadPipe(
        SingleOfficePipeFile(profileFolder.isEmpty() ? DefaultProfileFolder() : profileFolder));
}
