package io.ketu.Native;

import android.app.Activity;
import android.content.ActivityNotFoundException;
import android.content.ClipData;
import android.content.ClipboardManager;
import android.content.Context;
import android.content.Intent;
import android.content.res.Configuration;
import android.net.Uri;
import android.os.Build;
import android.os.VibrationEffect;
import android.os.Vibrator;
import android.telephony.TelephonyManager;
import android.util.Log;
import androidx.core.content.FileProvider;
import java.io.File;
import java.io.IOException;
import java.util.Locale;

/**
 * The app's plug-in: the static methods the game calls through JNI, each with the current activity
 * first. The game finds them by name and exact signature, so a method it reads a text from returns
 * String even where the text is ignored. Every method returns promptly and throws nothing the game
 * could not survive (the bridge logs and clears what escapes anyway).
 *
 * The way back is {@link #sendToGame}: the game binds it when its bridge starts; a message is a name,
 * ";" and an argument, and reaches the game's handlers on its main thread before its next frame.
 */
public final class NativeCall {
    private static final String TAG = "Counterpose";

    /** Where the analytics hooks report; the app sets its analytics service here. */
    public interface Analytics {
        void setUserId(Activity activity, String userId);
        void onEvent(Activity activity, String key, String value);
    }

    private static volatile Analytics analytics = new Analytics() {
        @Override
        public void setUserId(Activity activity, String userId) { Log.i(TAG, "user " + userId); }
        @Override
        public void onEvent(Activity activity, String key, String value) { Log.i(TAG, "event " + key + "=" + value); }
    };
    private static volatile boolean fullScreenAds = true;

    private NativeCall() {}

    public static void setAnalytics(Analytics service) { analytics = service; }

    /** Whether the game shows full-screen ads, as it reported at start-up (the app-open ads follow it). */
    public static boolean fullScreenAdsOn() { return fullScreenAds; }

    /** Queues a message ("name;argument") for the game; any thread. */
    public static native void sendToGame(String message);

    /** Sends the message name;argument to the game. */
    public static void sendToGame(String name, String argument) { sendToGame(name + ";" + argument); }

    public static String RegPlayOpenADinfo(Activity activity, String info) {
        fullScreenAds = "YES".equals(info);
        return "";
    }

    public static void CopyToClipboard(Activity activity, String info) {
        ClipboardManager clipboard = (ClipboardManager) activity.getSystemService(Context.CLIPBOARD_SERVICE);
        if (clipboard != null) clipboard.setPrimaryClip(ClipData.newPlainText("text", info));
    }

    /** Opens the store's page of this app; "cn" phones have no web store to fall back on. */
    public static String ToRateApp(Activity activity, String language) {
        String id = activity.getPackageName();
        try {
            activity.startActivity(viewIntent("market://details?id=" + id));
        } catch (ActivityNotFoundException noStore) {
            if ("cn".equals(language)) return "";
            try {
                activity.startActivity(viewIntent("https://play.google.com/store/apps/details?id=" + id));
            } catch (ActivityNotFoundException noBrowser) {
                Log.w(TAG, "no app opens the store page");
            }
        }
        return "";
    }

    /** The two-letter country, upper case: the SIM's, else the network's, else the locale's. */
    public static String GetCountry(Activity activity) {
        TelephonyManager phone = (TelephonyManager) activity.getSystemService(Context.TELEPHONY_SERVICE);
        String country = "";
        if (phone != null) {
            country = orEmpty(phone.getSimCountryIso());
            if (country.isEmpty()) country = orEmpty(phone.getNetworkCountryIso());
        }
        if (country.isEmpty()) country = Locale.getDefault().getCountry();
        return country.toUpperCase(Locale.ROOT);
    }

    /** This app has no speech: the text is not read. */
    public static String ReadTxtInSystem(Activity activity, String text) { return ""; }

    public static String StopTxtRead(Activity activity) { return ""; }

    public static String RegUMuserID(Activity activity, String info) {
        analytics.setUserId(activity, info);
        return "";
    }

    /** An analytics event, sent as "key,value" (the value may hold further commas). */
    public static String PlayEventInfo(Activity activity, String info) {
        int comma = info.indexOf(',');
        String key = comma < 0 ? info : info.substring(0, comma);
        String value = comma < 0 ? "" : info.substring(comma + 1);
        analytics.onEvent(activity, key, value);
        return "";
    }

    /** This app has no game centre. */
    public static String JumpGameCenter(Activity activity) { return ""; }

    /** "tv", "tablet" (600 dp and wider) or "phone". */
    public static String GetDeviceType(Activity activity) {
        Configuration config = activity.getResources().getConfiguration();
        if ((config.uiMode & Configuration.UI_MODE_TYPE_MASK) == Configuration.UI_MODE_TYPE_TELEVISION) return "tv";
        return config.smallestScreenWidthDp >= 600 ? "tablet" : "phone";
    }

    /** "1" is a hit (a longer pulse), anything else a light tap. */
    public static String PhoneVibration(Activity activity, String level) {
        Vibrator vibrator = (Vibrator) activity.getSystemService(Context.VIBRATOR_SERVICE);
        if (vibrator == null || !vibrator.hasVibrator()) return "";
        long milliseconds = "1".equals(level) ? 80 : 30;
        if (Build.VERSION.SDK_INT >= Build.VERSION_CODES.O) {
            vibrator.vibrate(VibrationEffect.createOneShot(milliseconds, VibrationEffect.DEFAULT_AMPLITUDE));
        } else {
            vibrateBeforeO(vibrator, milliseconds);
        }
        return "";
    }

    @SuppressWarnings("deprecation")
    private static void vibrateBeforeO(Vibrator vibrator, long milliseconds) { vibrator.vibrate(milliseconds); }

    /** The file provider that serves the game's clips (AndroidManifest.xml, res/xml/clip_paths.xml). */
    public static final String CLIP_AUTHORITY = "io.ketu.counterpose.clips";
    /** The folder under the data folder (getFilesDir()) the game saves its clips in. */
    static final String CLIP_FOLDER = "clips";
    private static final int MAX_CLIP_PATH = 4096;

    /**
     * Not one of the game's table of eleven: opens the share sheet for a clip the game saved (an MP4).
     * `clip` is the clip's path, which must lie in the data folder's clips folder: the file provider
     * serves it as a content:// address (Android 7 and later refuse file:// ones), and the app the person
     * picks gets read access to that address only. "1" when the sheet opened, "" when it could not.
     */
    public static String ShareClip(Activity activity, String clip) {
        try {
            File file = clipFile(activity, clip);
            if (file == null) return "";
            Uri uri = FileProvider.getUriForFile(activity, CLIP_AUTHORITY, file);
            Intent send = new Intent(Intent.ACTION_SEND).setType("video/mp4").putExtra(Intent.EXTRA_STREAM, uri);
            // The grant travels with the ClipData, which the chooser hands on to the app picked.
            send.setClipData(ClipData.newRawUri("", uri));
            send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
            activity.startActivity(Intent.createChooser(send, null).addFlags(Intent.FLAG_ACTIVITY_NEW_TASK));
            return "1";
        } catch (RuntimeException | IOException cannotShare) {
            Log.w(TAG, "the clip cannot be shared: " + cannotShare);
            return "";
        }
    }

    /** The clip's file when it is an MP4 inside the clips folder, else null (with the reason logged). */
    private static File clipFile(Activity activity, String clip) throws IOException {
        if (clip == null || clip.isEmpty() || clip.length() > MAX_CLIP_PATH || !clip.startsWith("/")) {
            Log.w(TAG, "the clip cannot be shared: not a file path: \"" + shorten(clip) + "\"");
            return null;
        }
        File folder = new File(activity.getFilesDir(), CLIP_FOLDER).getCanonicalFile();
        File file = new File(clip).getCanonicalFile();
        File parent = file.getParentFile();
        if (parent == null || !parent.equals(folder) || !file.getName().endsWith(".mp4")) {
            Log.w(TAG, "the clip cannot be shared: " + clip + " is not an MP4 in " + folder);
            return null;
        }
        if (!file.isFile()) {
            Log.w(TAG, "the clip cannot be shared: no such file " + clip);
            return null;
        }
        return file;
    }

    private static String shorten(String text) {
        if (text == null) return "null";
        return text.length() <= 80 ? text : text.substring(0, 80) + "...";
    }

    private static Intent viewIntent(String address) {
        return new Intent(Intent.ACTION_VIEW, Uri.parse(address)).addFlags(Intent.FLAG_ACTIVITY_NEW_TASK);
    }

    private static String orEmpty(String text) { return text == null ? "" : text; }
}
