#pragma once
// The counts kept for resuming, the selective count's and the full count's: each in a file of its
// own in the program's data folder, apart from the preferences. The preferences file is rewritten
// whole on every change of any key, and a count of 100,000 products is tens of megabytes.
//
// A change is kept once typing pauses (the pause is not restarted, so steady typing is still kept
// every pause): the page's count is taken as it stands then, a shallow copy, and written out on a
// thread of the store's own, so the window never waits for the writing or the disk. Reads, writes
// and removals run on that thread in the order they were asked for: a read after a change sees
// that change, and a removal is never overtaken by an earlier write.
//
// A count that a previous version kept in the preferences ("selective_count_state",
// "full_count_state") still opens; it leaves the preferences with the next save or removal.
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/inventory/StockCounts.h"

class Preferences;

namespace inventory {

// A count as it stood when it was taken: its sheet shares the page's rows and counts.
struct CountSnapshot {
    CountSheet sheet;
    QDateTime at;
    std::optional<QString> searchTerm;  // the full count's
};

class SavedCounts : public QObject {
    Q_OBJECT
public:
    enum Kind { Selective, Full };
    using Take = std::function<CountSnapshot()>;
    static constexpr std::chrono::milliseconds defaultPause{400};

    // The program's store, in the folder of the preferences file.
    static SavedCounts &instance();
    // Tests keep the store's files in a folder of their own (side by side with other runs).
    static void useFolder(const QString &folder);

    // `legacy`: the preferences a previous version kept counts in (none: not looked at).
    SavedCounts(QString folder, Preferences *legacy, std::chrono::milliseconds pause = defaultPause, QObject *parent = nullptr);
    ~SavedCounts() override;

    // The count changed: `take` is called at the end of the pause and what it gives is written.
    void changed(Kind kind, Take take);
    // What waits for the pause is taken now (its page is going).
    void takeNow(Kind kind);
    // The kept count: the latest change, else none. Nothing as well for one that cannot be read
    // (not a JSON object, no readable timestamp), which stays where it is.
    QCoro::Task<std::optional<SavedCount>> read(Kind kind);
    // Forgets the count ("Start New").
    void remove(Kind kind);
    // Takes what waits and returns once every write and removal asked for has ended: when the
    // program ends, and in tests.
    void flush();
    // Forgets every count and what waits to be written (a new session in tests).
    void clear();

    QString filePath(Kind kind) const;

signals:
    // A count reached its file, or could not (`ok` false: it stays as it was).
    void written(int kind, bool ok);

private:
    void writeTaken(Kind kind);
    void forgetLegacy(Kind kind);

    QString m_folder;
    Preferences *m_legacy = nullptr;
    // One thread, so that the store's work runs in the order it was asked for.
    QThreadPool m_thread;
    std::array<QTimer, 2> m_pauses;
    std::array<Take, 2> m_waiting;
};

} // namespace inventory
