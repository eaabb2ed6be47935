package android.os;

/** Stand-in for the Android SDK interface (only its type). */
public interface Parcelable {}
