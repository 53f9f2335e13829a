#pragma once

// A customer book on a PostgreSQL server, shared by every window and script that names it. It
// keeps what the embedded book keeps, the same way: table `vokuser`, one row per customer (a row
// number `xuhao` giving the row order, the name, the 49 amounts, the total and the slip, all as
// bytea, so GBK texts are stored and compared as their bytes and never converted), and table
// `vokjournal`, the tally journal, written in the same transaction as the row. The same commands
// leave the same values and entries as in the embedded book (customers/stored_change.h).
//
// A command that changes a customer locks the customer's rows (SELECT ... FOR UPDATE) before it
// reads them, so two computers saving one customer both keep their counts. A close of a draw, its
// undo and a copy lock the whole book instead; every command takes the customers before the journal
// and both before the draw tables, so that no two wait for each other. Every write also
// notifies `lorvane_book`, which changeMark counts for the other connections.
//
// A connection that broke (the server restarted, the link dropped) fails the command it broke
// under, and the next command connects again. While the server cannot be reached, every command
// fails with a report and nothing is written.

#include "customers/journaled_book.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lorvane {

namespace pq {
class Connection;
}

// One step of making a server book's tables, by its owner: `make` runs inside the one transaction
// of initialiseServerBook and makes only what is missing, so it can run again on a book that has
// it; `missing`, when there is one, names what opening finds missing of it (empty: nothing), and a
// book that lacks anything is not opened. A further table is a further step.
struct ServerSchemaStep {
    std::string name;
    std::function<void(pq::Connection&)> make;
    std::function<std::string(pq::Connection&)> missing;
};
const std::vector<ServerSchemaStep>& serverSchemaSteps();

// `lorvane book init` on a server: every step in order, in one transaction, under a lock that
// makes two owners wait for each other. Needs the rights to make tables and indexes; a clerk's
// role that may only read and write rows then works.
Status initialiseServerBook(const std::string& conninfo);

class ServerBook final : public JournaledBook {
public:
    // A row lock another connection holds is waited for this long before a command gives up.
    static constexpr int DefaultLockTimeoutMs = 3000;
    // A statement is given up after this long: a silent server becomes a notice, not a hang.
    static constexpr int StatementTimeoutMs = 10000;
    // A session whose commit went unanswered is asked to end, and waited for this long, before the
    // book says it cannot tell whether the change was stored.
    static constexpr int LostSessionWaitMs = 3000;

    explicit ServerBook(int lockTimeoutMs = DefaultLockTimeoutMs);
    ~ServerBook();

    // Connects with libpq's `conninfo` ("host=... dbname=..." or a "postgresql://" URI, read by the
    // program first and held to its rules: customers/server_address.h) and checks that the book's
    // tables and columns are there (serverSchemaSteps); it writes nothing, so a role that may only
    // read and write rows opens it. Fails, with a report naming the server and libpq's reason, or
    // `BookNotInitialised` naming what is missing, when the book cannot be used; every later command
    // then opens it again first, and fails with that report while it still cannot (usable() says
    // `BookUnusable` meanwhile). After close, commands fail with `BookUnusable`. An address that
    // cannot be read is refused without its text; one whose own sslmode lowers the check of a
    // server elsewhere opens with the warning `ServerNotChecked`.
    Status open(const std::string& conninfo);
    void close() override;

    bool isOpen() const override { return m_opened; }
    // A server that stays silent while an answer is awaited is given up after the address's
    // answer_timeout (customers/server_address.h), longer than StatementTimeoutMs: the statement is
    // cancelled, the connection closed and the command fails as on a broken link; a COMMIT
    // unanswered so is asked for by its entry's token like any other (JournaledBook).
    //
    // "postgresql://user@host:port/db": never a password.
    const std::string& location() const override { return m_location; }
    bool isEmbeddedFile() const override { return false; }

    // The rows are read from the server and summed here, each text as the board reads it.
    Outcome<BookSums> sumAll() override;
    // Counts the notifications of the other connections' writes; moves too when the connection
    // had to be made again, since what happened meanwhile went unheard.
    Outcome<std::int64_t> changeMark() override;

protected:
    bool commitUnanswered() const override { return m_commitUnanswered; }
    // The session that committed is ended on the server (a clerk may end the sessions of their own
    // role) and waited for; one that does not end is said to still be running.
    Status endUnansweredCommit() override;
    // The commands of every book (customers/journaled_book.h): one that only reads sees one
    // snapshot of the book; one that writes locks the customer's rows before it reads them.
    Status reading(const std::function<void(BookRows&)>& work) override;
    Status writing(const std::function<void(BookRows&)>& work) override;

private:
    template <class Operation> Status attempt(Operation&& operation);
    // One transaction that notifies the other connections when it commits.
    template <class Operation> Status attemptWrite(Operation&& operation);
    // A new connection, listening, with the lock timeout set. Throws pq::Error.
    void connect();
    Text locationText() const;

    int m_lockTimeoutMs;
    std::string m_given; // the address as open() was given it
    std::string m_conninfo; // what libpq is handed
    std::string m_location;
    std::unique_ptr<pq::Connection> m_connection;
    std::chrono::milliseconds m_answerTimeout{0};
    // A server session: its process and when it started (microseconds since 1970, as the server
    // counts), so that a process number the server has given again is not taken for it.
    struct Session {
        std::int64_t pid = 0;
        std::int64_t started = 0;
    };
    Session m_session;
    // The session whose COMMIT went unanswered.
    Session m_unanswered;
    bool m_opened = false;
    // The last open failed on the server: the next command opens again.
    bool m_openPending = false;
    std::int64_t m_mark = 0;
    // The last write's connection broke as it committed.
    bool m_commitUnanswered = false;
};

} // namespace lorvane
