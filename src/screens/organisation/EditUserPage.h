#pragma once
// Edits one member of the organisation. On the signed-in user's own map: the profile (names,
// phone, signatures, avatar, time zone, language, notification choices) and the POS PIN; on
// another member's map: the permission level of each module and the POS PIN, and disabling the
// member. One request sends everything; an accepted one closes the page with true.
#include <QWidget>
#include <optional>
#include "api/Writes.h"
#include "api/organisation/Users.h"

class ChoiceBox;
class NetworkImage;
class PageTasks;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class EditUserPage : public QWidget {
    Q_OBJECT
public:
    explicit EditUserPage(Json user, QWidget *parent = nullptr);

    struct Choice {
        const char *value;
        const char *label;
    };
    static const std::array<Choice, 4> &levels();
    static const std::array<Choice, 5> &languages();

    // Whether the map is the signed-in user's own (its "email" is the signed-in address).
    bool _isCurrentUser() const;
    // Save (false) or Disable (true, after the user confirms in a dialog).
    void _submitChanges(bool disable);
    void _disableConfirmed();
    void _pickImage();
    void _showTimezoneSearch();
    void _reset();

    bool isLoading() const { return _loading; }
    const api::organisation::UserDraft &draft() const { return _draft; }
    std::optional<QString> pickedFile() const { return _pickedFile; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildImageSection();
    QWidget *_buildAvatarSection();
    QWidget *_buildProfileForm();
    QWidget *_buildOtherUserCard();
    QWidget *_buildPermissions();
    QLineEdit *_field(const QString &label, char32_t icon, QWidget *parent, QBoxLayout *into);
    void _loadUserData();
    void _renderPreferences();
    void _renderAvatars();
    void _relayout();
    void _setLoading(bool loading);
    bool _validate();
    void _collect();
    void _send(bool disable, bool own);
    api::Write<QString> _userWrite() const;
    void _offerSave();
    std::function<void(QString)> _whenSaved();
    std::function<void(const std::exception &)> _whenFailed();

    enum Request { Save, Pick };
    Json _user;
    bool _own = false;
    api::organisation::UserDraft _draft;
    std::optional<QString> _pickedFile;
    QString _avatarSectionUrl;   // cleared by "Remove Avatar"
    bool _loading = true;
    PageTasks *_tasks = nullptr;
    class CheckedWrites *_writes = nullptr;
    QPushButton *_saveButton = nullptr;
    QToolButton *_disableButton = nullptr;

    QLineEdit *_firstName = nullptr;
    QLineEdit *_lastName = nullptr;
    QLabel *_firstNameError = nullptr;
    QLabel *_lastNameError = nullptr;
    QLineEdit *_phone = nullptr;
    QPlainTextEdit *_emailSignature = nullptr;
    QLineEdit *_smsSignature = nullptr;
    QLineEdit *_timeZone = nullptr;
    ChoiceBox *_language = nullptr;
    QList<QCheckBox *> _switches;
    QList<ChoiceBox *> _levelBoxes;
    QLineEdit *_posPin = nullptr;

    QBoxLayout *_columns = nullptr;
    QWidget *_side = nullptr;
    QWidget *_avatarSection = nullptr;
    QWidget *_body = nullptr;
    QWidget *_overlay = nullptr;
    NetworkImage *_stored = nullptr;  // fetches the stored avatar; never shown itself
    QLabel *_preview = nullptr;
    QLabel *_sectionAvatar = nullptr;
    QPushButton *_removeAvatar = nullptr;
    QLabel *_otherAvatar = nullptr;
};
