package android.system;

/** Stand-in for the Android SDK class. */
public final class Os {
    public static void setenv(String name, String value, boolean overwrite) throws ErrnoException {
        throw new RuntimeException("Stub!");
    }
}
