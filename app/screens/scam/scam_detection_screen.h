#pragma once
// The scam check page: submit a text, link, picture, voice recording or phone number for a verdict,
// read it, browse this run's verdicts and the backend's catalogue of scam patterns. Reads and drives
// the application's ScamDetectionProvider.
#include "models/api/scam_models.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kav::app {

class IconButton;
class ScamDetectionProvider;

// A picked picture or recording.
struct PickedFile {
    QString name;
    qint64 size = 0;
    QByteArray bytes;
};

class ScamDetectionScreen : public QWidget {
    Q_OBJECT
public:
    // Largest picture or recording sent for analysis (the Base64 text grows it by a third).
    static constexpr qint64 MaxMediaBytes = 10 * 1024 * 1024;

    // Returns the chosen file's path for `type` (image or voice), or an empty text when cancelled.
    using FilePicker = std::function<QString(QWidget *parent, ScamContentType type)>;

    explicit ScamDetectionScreen(ScamDetectionProvider &provider, FilePicker pickFile = {},
                                 QWidget *parent = nullptr);
    ~ScamDetectionScreen() override;

    static QWidget *createPage();
    // "512 B", "1.5 KB", "1.0 MB".
    static QString sizeText(qint64 bytes);

    GlassTabPage *page() const { return m_page; }
    QPlainTextEdit *textField() const { return m_text; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *phoneField() const { return m_phone; }
    QPushButton *analyzeButton() const { return m_analyze; }
    const std::optional<QString> &mediaNotice() const { return m_mediaNotice; }
    const std::optional<PickedFile> &pickedFile() const { return m_picked; }

    void selectType(ScamContentType type);
    QCoro::Task<> analyze();
    void pickFile();

private:
    void rebuild();
    QWidget *buildAnalyzeExtras();
    QWidget *buildHistory();
    QWidget *buildPatterns();
    QWidget *resultCard(const ScamAnalysisResult &result);
    void showDetail(const ScamAnalysisResult &result);
    QCoro::Task<> confirmClearHistory();

    ScamDetectionProvider &m_provider;
    FilePicker m_pickFile;
    QPointer<GlassTabPage> m_page;
    ScamContentType m_selected = ScamContentType::text;
    std::optional<PickedFile> m_picked;
    std::optional<QString> m_mediaNotice;
    bool m_isPicking = false;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_phone = nullptr;
    QPushButton *m_analyze = nullptr;
    QList<QPushButton *> m_chips;
    QWidget *m_statsBox = nullptr;
    QWidget *m_fileBox = nullptr;
    QWidget *m_extrasBox = nullptr;
    QWidget *m_historyBox = nullptr;
    QWidget *m_patternsBox = nullptr;
    IconButton *m_clear = nullptr;
};

} // namespace kav::app
