package android.content;

import android.net.Uri;
import android.os.Parcelable;
import java.util.HashMap;
import java.util.Map;

/** Stand-in for the Android SDK class: keeps what is set on it, so a test can read it back. */
public class Intent implements Parcelable {
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";
    public static final String EXTRA_TITLE = "android.intent.extra.TITLE";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;
    public static final int FLAG_ACTIVITY_NEW_TASK = 0x10000000;

    private final String action;
    private final Uri data;
    private String type;
    private int flags;
    private ClipData clipData;
    private final Map<String, Object> extras = new HashMap<>();

    public Intent(String action, Uri uri) {
        this.action = action;
        this.data = uri;
    }
    public Intent(String action) { this(action, null); }

    public Intent addFlags(int flags) {
        this.flags |= flags;
        return this;
    }
    public Intent setType(String type) {
        this.type = type;
        return this;
    }
    public Intent putExtra(String name, Parcelable value) {
        extras.put(name, value);
        return this;
    }
    public Intent putExtra(String name, CharSequence value) {
        extras.put(name, value);
        return this;
    }
    public void setClipData(ClipData clip) { clipData = clip; }

    public String getAction() { return action; }
    public Uri getData() { return data; }
    public String getType() { return type; }
    public int getFlags() { return flags; }
    public ClipData getClipData() { return clipData; }
    @SuppressWarnings("unchecked")
    public <T extends Parcelable> T getParcelableExtra(String name) { return (T) extras.get(name); }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent(ACTION_CHOOSER).putExtra(EXTRA_INTENT, target);
        if (title != null) chooser.putExtra(EXTRA_TITLE, title);
        return chooser;
    }
}
