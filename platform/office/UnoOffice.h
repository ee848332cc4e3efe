#pragma once

// The office suite through LibreOffice's UNO C++ API. The suite runs as a
// program of its own, started here (no shell) without a window, with a
// private profile, so that an office the user has open is neither joined nor
// locked, and listening on a pipe of a unique name, no network port. The
// connection is retried until a time limit; an office that died is started
// again once. Shutdown (and the destructor) asks the office to end, waits a
// bounded time and then ends its process by id. Every call into the office
// is bounded in time as well: an office that stops answering is ended, and
// the call raises EOfficeError naming the program.

#include "platform/office/OfficeSuite.h"

#include <memory>

struct TUnoOfficeOptions {
    // The office program; empty: soffice.bin of the installed office.
    QString Program;
    // The private profile; empty: "office-profile" in the user's cache folder.
    QString ProfileFolder;
    // How long starting and connecting may take.
    int ConnectTimeoutMs = 60000;
    // How long the office may take to end before its process is killed.
    int ShutdownTimeoutMs = 10000;
    // How long one call into the office may take (loading or storing a
    // document included) before the office is taken as hung and ended.
    int CallTimeoutMs = 120000;
};

class TUnoOfficeSuite : public IOfficeSuite {
public:
    explicit TUnoOfficeSuite(TUnoOfficeOptions options = {});
    ~TUnoOfficeSuite() override;
    TUnoOfficeSuite(const TUnoOfficeSuite&) = delete;
    TUnoOfficeSuite& operator=(const TUnoOfficeSuite&) = delete;

    void Connect() override;
    bool IsConnected() const override;
    std::unique_ptr<IOfficeDocument> LoadComponentFromURL(const QString& url,
                                                          const QString& targetFrame,
                                                          int searchFlags,
                                                          const TOfficeProperties& args) override;
    QString SubstitutePathVariable(const QString& variable) override;

    // Ends the office: terminate, a bounded wait, then its process killed.
    void Shutdown();
    // The office's process id while it runs, else 0.
    qint64 ProcessId() const;
    // The office's temporary folder and the socket of the pipe it listens on,
    // while it runs (empty before).
    QString TemporaryFolder() const;
    QString PipeFileName() const;

    struct TState;

private:
    template <typename F> auto WithRestart(F&& call) -> decltype(call());

    TUnoOfficeOptions FOptions;
    std::shared_ptr<TState> FState;
};

// Removes what offices of Courtnotes that died left: their temporary folders
// and pipes, and the pipe of the profile (empty: the default one) when no
// office listens on it.
void RemoveOfficeLeftovers(const QString& profileFolder = {});

// The installed office's program folder (where its libraries and soffice.bin are).
QString UnoOfficeProgramFolder();
