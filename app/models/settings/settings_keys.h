#pragma once
// The preference keys of the settings store. Other features read several of them straight from the
// preference store, so names and stored types are fixed.
namespace kav::app::settings_keys {

// ProtectionSettings (bool)
inline constexpr char protSms[] = "prot_sms";
inline constexpr char protUrl[] = "prot_url";
inline constexpr char protQr[] = "prot_qr";
inline constexpr char protApp[] = "prot_app";
inline constexpr char protNetwork[] = "prot_network";
inline constexpr char protDarkWeb[] = "prot_darkweb";
inline constexpr char protRealtime[] = "prot_realtime";
inline constexpr char protAutoBlock[] = "prot_autoblock";

// NotificationSettings (bool; the two hours int)
inline constexpr char notifPush[] = "notif_push";
inline constexpr char notifThreats[] = "notif_threats";
inline constexpr char notifBreaches[] = "notif_breaches";
inline constexpr char notifScan[] = "notif_scan";
inline constexpr char notifSound[] = "notif_sound";
inline constexpr char notifVibration[] = "notif_vibration";
inline constexpr char notifQuiet[] = "notif_quiet";
inline constexpr char notifQuietStart[] = "notif_quiet_start";
inline constexpr char notifQuietEnd[] = "notif_quiet_end";

// PrivacySettings (bool; the lock time-out int)
inline constexpr char privAnalytics[] = "priv_analytics";
inline constexpr char privCrash[] = "priv_crash";
inline constexpr char privShare[] = "priv_share";
inline constexpr char privLocal[] = "priv_local";
inline constexpr char privBiometric[] = "priv_biometric";
inline constexpr char privLockTimeout[] = "priv_lock_timeout";
inline constexpr char privHideNotif[] = "priv_hide_notif";

// ScanSettings (bool; the frequency int)
inline constexpr char scanAuto[] = "scan_auto";
inline constexpr char scanFreq[] = "scan_freq";
inline constexpr char scanWifi[] = "scan_wifi";
inline constexpr char scanDeep[] = "scan_deep";

// ApiSettings (url text, custom bool, time-out int, web socket bool)
inline constexpr char apiUrl[] = "api_url";
inline constexpr char apiCustom[] = "api_custom";
inline constexpr char apiTimeout[] = "api_timeout";
inline constexpr char apiWebSocket[] = "api_websocket";
// The server API key: a secure-storage key. Older installations kept it as preference text.
inline constexpr char apiKey[] = "api_key";

// Appearance and first run
inline constexpr char appThemeMode[] = "app_theme_mode"; // "light", "dark" or "system"
inline constexpr char appMode[] = "app_mode";            // "guard" or "pro"
inline constexpr char onboardingComplete[] = "onboarding_complete";
inline constexpr char permissionsPrimed[] = "permissions_primed";
inline constexpr char firstCheckDone[] = "first_check_done";

} // namespace kav::app::settings_keys
