#pragma once
// The scam check page: submit a text, link, picture, voice recording or phone number for a verdict,
// read it, browse this run's verdicts and the backend's catalogue of scam patterns. Reads and drives
// the application's ScamDetectionProvider.
#include "models/api/scam_models.h"
#include "presentation/kit/feature_screen.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;

namespace kav::app {

class ScamDetectionProvider;

// A picked picture or recording.
struct PickedFile {
    QString name;
    qint64 size = 0;
    QByteArray bytes;
};

class ScamDetectionScreen : public FeatureScreen {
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

    GlassTabPage *page() const { return tabPage(); }
    QPlainTextEdit *textField() const { return m_text; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *phoneField() const { return m_phone; }
    QAbstractButton *analyzeButton() const { return m_analyze; }
    const std::optional<QString> &mediaNotice() const { return m_mediaNotice; }
    const std::optional<PickedFile> &pickedFile() const { return m_picked; }

    void selectType(ScamContentType type);
    QCoro::Task<> analyze();
    void pickFile();

protected:
    void render() override;

private:
    QWidget *buildStats();
    QWidget *buildFileCard();
    QWidget *buildAnalyzeExtras();
    // What is being checked now: the field of the chosen type, or the picked file's Base64 text.
    QString currentContent() const;
    // Rebuilds the result part when an edit makes the last verdict belong, or stop belonging, to
    // what is being checked.
    void contentEdited();
    void renderHistory(Column &column);
    void renderPatterns(Column &column);
    QWidget *resultCard(const ScamAnalysisResult &result);
    void showDetail(const ScamAnalysisResult &result);
    QCoro::Task<> confirmClearHistory();

    ScamDetectionProvider &m_provider;
    FilePicker m_pickFile;
    ScamContentType m_selected = ScamContentType::text;
    std::optional<PickedFile> m_picked;
    QString m_pickedContent; // the picked file as Base64 text, as it is sent
    bool m_resultShown = false;
    std::optional<QString> m_mediaNotice;
    bool m_isPicking = false;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_phone = nullptr;
    QAbstractButton *m_analyze = nullptr;
    QList<QAbstractButton *> m_chips;
    QWidget *m_statsBox = nullptr;
    QWidget *m_fileBox = nullptr;
    QWidget *m_extrasBox = nullptr;
    QWidget *m_clear = nullptr;
};

} // namespace kav::app
