package android.net;

/** Stand-in for the Android SDK class. */
public abstract class Uri {
    public static Uri parse(String uriString) { throw new RuntimeException("Stub!"); }
}
