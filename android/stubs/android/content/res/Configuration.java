package android.content.res;

/** Stand-in for the Android SDK class. */
public final class Configuration {
    public static final int UI_MODE_TYPE_MASK = 0x0f;
    public static final int UI_MODE_TYPE_TELEVISION = 0x04;

    public int smallestScreenWidthDp;
    public int uiMode;
}
