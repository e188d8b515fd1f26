#include "screens/legal/legal_texts.h"

#include <QRegularExpression>
#include <QStringList>

#ifndef KAV_MAKER_WEBSITE
#define KAV_MAKER_WEBSITE "https://www.nexwal.example"
#endif
#ifndef KAV_MAKER_SUPPORT_EMAIL
#define KAV_MAKER_SUPPORT_EMAIL "support@nexwal.example"
#endif

namespace kav::app::legal {

namespace {

const char *const kTermsText = R"KAVTEXT(
Kavandor — Terms of Service
Last updated: July 2026

These Terms of Service ("Terms") are a binding agreement between you and Nexwal
("Nexwal", "we", "us") for your use of Kavandor (the "Service"). Kavandor is part of
the Nexwal / Tallix account family. Your account, subscription and billing are also
governed by the Nexwal master terms at {TERMS_URL}, which are incorporated into these
Terms by reference and prevail on those matters.

READ THESE TERMS CAREFULLY. THEY INCLUDE A DISCLAIMER OF WARRANTIES (THE SERVICE IS
PROVIDED "AS IS"), A LIMITATION OF OUR LIABILITY, YOUR DUTY TO INDEMNIFY US AND,
WHERE ENFORCEABLE, BINDING ARBITRATION WITH A WAIVER OF CLASS ACTIONS. BY CREATING AN
ACCOUNT, TAPPING "AGREE" OR USING THE SERVICE, YOU ACCEPT THESE TERMS.

1. Eligibility. You must be at least 16 years old, or the age of digital consent
where you live if that is higher, and able to enter into a binding contract.

2. The Service. Kavandor provides security and anti-theft tools. When you enable
them, these include remote locate, alarm or ring, lock, wipe and front-camera
capture. Features vary by platform, device, the permissions you grant and your
subscription tier.

3. YOUR AUTHORIZATION AND LAWFUL USE (IMPORTANT). You may use the Service only on
devices that you own or are lawfully allowed to monitor, and only with every consent
the law requires. You must never use the Service to stalk, harass or track another
person.

4. No guarantee of results. We do not promise that the Service will detect every
threat, recover a lost or stolen device, capture an image, or locate, lock or wipe a
device.

5. Data wipe and data loss. A remote wipe or factory reset cannot be undone. Keeping
backups of your data is your responsibility.

6. Accounts and security. You are responsible for your sign-in credentials and for
all activity on your account, and you must tell us promptly about any misuse you
notice.

7. Subscriptions and payments. Paid features are governed by the Nexwal master terms
and by the rules of the app store you buy through.

8. Acceptable use. You may not reverse engineer, resell or interfere with the
Service, use it unlawfully, or monitor any device or person without the authority to
do so.

9. Intellectual property. The Service belongs to Nexwal and its licensors. We grant
you a limited, revocable, personal licence to use it under these Terms.

10. DISCLAIMER OF WARRANTIES. THE SERVICE IS PROVIDED "AS IS" AND "AS AVAILABLE",
WITHOUT WARRANTIES OF ANY KIND TO THE EXTENT THE LAW ALLOWS.

11. LIMITATION OF LIABILITY. WE ARE NOT LIABLE FOR INDIRECT, INCIDENTAL OR
CONSEQUENTIAL DAMAGES. OUR TOTAL LIABILITY IS LIMITED TO THE GREATER OF WHAT YOU PAID
US IN THE 12 MONTHS BEFORE THE CLAIM AND USD 50.

12. INDEMNIFICATION. YOU WILL INDEMNIFY NEXWAL AGAINST CLAIMS ARISING FROM YOUR
MISUSE OF THE SERVICE, INCLUDING UNAUTHORIZED MONITORING AND ANY UNAUTHORIZED USE OF
THE CAMERA, LOCATION, LOCK OR WIPE FEATURES.

13. Third-party services. Outside services and app stores are governed by their own
terms.

14. Termination. We may suspend or end your access to the Service. Sections 3–5 and
10–16 survive termination.

15. Governing law; dispute resolution. The governing law and dispute process of the
Nexwal master terms apply, which may include binding individual arbitration.

16. Changes; miscellaneous. We announce changes to these Terms in the app or by
e-mail; using the Service after a change means you accept it. If any part of these
Terms is unenforceable, the rest stays in effect. These Terms, together with the
master terms and the privacy policy, are the entire agreement between you and Nexwal
about the Service.

Contact: {EMAIL}
)KAVTEXT";

const char *const kPrivacyText = R"KAVTEXT(
Kavandor — Privacy Policy
Last updated: July 2026

This notice explains how Nexwal handles information in the Kavandor app. Kavandor
shares your Nexwal / Tallix account. Our full, controlling privacy notice, covering
the controller, retention, international transfers and your rights, is at
{PRIVACY_URL} and is incorporated here by reference. This notice summarises what
Kavandor itself collects and why.

1. Information we process.
• Account data: your e-mail address and sign-in identifiers. You can sign in with an
  e-mail link, a password, a passkey, Google or Apple.
• Device and security data: information about your device and its security state that
  the checks need.
• SMS content (Android only, when the scam text filter is on and you have granted SMS
  access): message text is sent over TLS to our servers for scam analysis, possibly
  by contracted AI processors, and is used only to warn you.
• Links and QR codes that you check are sent to our servers for reputation checks.
• Location, when you turn on locate or periodic location reporting.
• Camera images ("thief capture"), when you turn that feature on.
• Limited diagnostics.

2. How we use it. To run and secure the Service, perform scans, send alerts, provide
the anti-theft features, manage your account, prevent abuse and comply with the law.

3. Your consent and responsibility. You choose whether to enable the location and
camera features, and you are responsible for obtaining any consent the law requires.

4. Sharing. We do not sell your information. We share it only with contracted service
providers, with the owner of the account, and where the law requires.

5. Retention. We keep information only as long as it is needed. You can delete camera
images and location history from your account.

6. Security. We use technical and organisational measures to protect your
information. No system is perfectly secure.

7. Your rights. Depending on where you live, laws such as the GDPR and the CCPA/CPRA
give you rights of access, correction, deletion, portability and objection.

8. Children. The Service is not directed to children under 16.

9. Changes. We announce material changes to this notice in the app or by e-mail.

Contact: {EMAIL}
)KAVTEXT";

QString fill(const char *text)
{
    QString filled = QString::fromUtf8(text);
    filled.replace(QStringLiteral("{TERMS_URL}"), makerPage(QStringLiteral("/terms")));
    filled.replace(QStringLiteral("{PRIVACY_URL}"), makerPage(QStringLiteral("/privacy")));
    filled.replace(QStringLiteral("{EMAIL}"), supportEmail());
    return filled;
}

} // namespace

QString makerWebsite()
{
    QString base = QStringLiteral(KAV_MAKER_WEBSITE).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString supportEmail()
{
    return QStringLiteral(KAV_MAKER_SUPPORT_EMAIL);
}

QString makerPage(const QString &path)
{
    return makerWebsite() + path;
}

QString termsText()
{
    return fill(kTermsText);
}

QString privacyText()
{
    return fill(kPrivacyText);
}

QString reflowForDisplay(const QString &text)
{
    static const QRegularExpression numberedHeading(QStringLiteral("^\\d+\\.\\s"));
    QStringList out;
    QString paragraph;
    bool openingBlock = true;
    bool seenText = false;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            out << paragraph;
        paragraph.clear();
    };
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
            out << QString();
            if (seenText)
                openingBlock = false;
            continue;
        }
        seenText = true;
        const bool startsLine = paragraph.isEmpty() || openingBlock || line.startsWith(QChar(0x2022)) ||
                                numberedHeading.match(line).hasMatch();
        if (startsLine) {
            flush();
            paragraph = line;
        } else {
            paragraph += QLatin1Char(' ') + line;
        }
    }
    flush();
    return out.join(QLatin1Char('\n'));
}

} // namespace kav::app::legal
