package android.content.pm;

/** Stand-in for the Android SDK class. */
public class ApplicationInfo {
    public String sourceDir;
}
