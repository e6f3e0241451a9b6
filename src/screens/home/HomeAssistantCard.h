#pragma once
// The assistant card of the home dashboard: a request field with one photo or file attachment
// that opens the assistant screen on the "create_record" topic.
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include "core/Translations.h"
#include "screens/home/AttachmentCheck.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class HomeAssistantCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int photoMaxSize = 1024;

    explicit HomeAssistantCard(QWidget *parent = nullptr);

    // One of the language file's hints, drawn at random; empty when there are none.
    QString getRandomHint() const;
    QCoro::Task<void> _pickFile(bool photo);
    void _processFile(const QString &path);
    void _processImageFile(const QString &path);
    // Opens the assistant with the request and the attachment.
    void _navigateToAiRequests();

    const std::optional<Attachment> &attachment() const { return m_attachment; }

private:
    void _buildAiCard();
    void _buildFilePreview();
    void redraw();
    void removeAttachment();

    Translations m_t;
    AttachmentCheck m_check;
    std::optional<Attachment> m_attachment;

    QPlainTextEdit *m_prompt = nullptr;
    QWidget *m_attachmentBox = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_name = nullptr;
};
