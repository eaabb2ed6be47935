package android.content.res;

/** Stand-in for the Android SDK class. */
public class Resources {
    public Configuration getConfiguration() { throw new RuntimeException("Stub!"); }
}
