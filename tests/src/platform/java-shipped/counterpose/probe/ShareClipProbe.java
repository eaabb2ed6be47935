package counterpose.probe;

import android.app.Activity;
import android.content.ClipData;
import android.content.Intent;
import android.net.Uri;
import io.ketu.Native.NativeCall;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import javax.xml.parsers.DocumentBuilderFactory;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.Node;
import org.w3c.dom.NodeList;

/**
 * Runs the shipped plug-in's ShareClip against the android stand-ins and reports, as lines, what it
 * started and logged; also reads the manifest's clip provider. Loaded beside the shipped jar only.
 */
public final class ShareClipProbe {
    private ShareClipProbe() {}

    /** An activity whose data folder is `filesDir` and which keeps the intents it is asked to start. */
    static final class Player extends Activity {
        final File filesDir;
        final List<Intent> started = new ArrayList<>();

        Player(File filesDir) { this.filesDir = filesDir; }

        @Override
        public File getFilesDir() { return filesDir; }
        @Override
        public void startActivity(Intent intent) { started.add(intent); }
    }

    /**
     * args: the data folder, the clip path. Lines: "result=R", then per intent started "chooser ACTION
     * flags=F", "target ACTION type=T flags=F", "stream URI", "clip URI"; then "log LINE" per line logged.
     */
    public static String[] share(String[] args) {
        Player player = new Player(new File(args[0]));
        List<String> lines = new ArrayList<>();
        PrintStream err = System.err;
        ByteArrayOutputStream logged = new ByteArrayOutputStream();
        String result;
        System.setErr(new PrintStream(logged, true, StandardCharsets.UTF_8));
        try {
            result = NativeCall.ShareClip(player, args[1]);
        } finally {
            System.setErr(err);
        }
        lines.add("result=" + result);
        for (Intent chooser : player.started) {
            lines.add("chooser " + chooser.getAction() + " flags=" + chooser.getFlags());
            Intent target = chooser.getParcelableExtra(Intent.EXTRA_INTENT);
            if (target == null) continue;
            lines.add("target " + target.getAction() + " type=" + target.getType() + " flags=" + target.getFlags());
            Uri stream = target.getParcelableExtra(Intent.EXTRA_STREAM);
            lines.add("stream " + stream);
            ClipData clip = target.getClipData();
            for (int i = 0; clip != null && i < clip.getItemCount(); ++i) lines.add("clip " + clip.getItemAt(i).getUri());
        }
        for (String line : logged.toString(StandardCharsets.UTF_8).split("\n")) {
            if (!line.isEmpty()) lines.add("log " + line);
        }
        return lines.toArray(new String[0]);
    }

    /**
     * args: the manifest, the res folder. Lines: "authority A" (and "plugin A" for the plug-in's own),
     * "exported E", "grant G", then "path KIND PATH" per root of the provider's paths resource.
     */
    public static String[] provider(String[] args) throws Exception {
        List<String> lines = new ArrayList<>();
        lines.add("plugin " + NativeCall.CLIP_AUTHORITY);
        final String ns = "http://schemas.android.com/apk/res/android";
        Document manifest = parse(new File(args[0]));
        NodeList providers = manifest.getElementsByTagName("provider");
        for (int i = 0; i < providers.getLength(); ++i) {
            Element p = (Element) providers.item(i);
            if (!"androidx.core.content.FileProvider".equals(p.getAttributeNS(ns, "name"))) continue;
            lines.add("authority " + p.getAttributeNS(ns, "authorities"));
            lines.add("exported " + p.getAttributeNS(ns, "exported"));
            lines.add("grant " + p.getAttributeNS(ns, "grantUriPermissions"));
            NodeList meta = p.getElementsByTagName("meta-data");
            for (int j = 0; j < meta.getLength(); ++j) {
                Element m = (Element) meta.item(j);
                if (!"android.support.FILE_PROVIDER_PATHS".equals(m.getAttributeNS(ns, "name"))) continue;
                String resource = m.getAttributeNS(ns, "resource");
                if (!resource.startsWith("@xml/")) continue;
                Document paths = parse(new File(args[1], "xml/" + resource.substring(5) + ".xml"));
                for (Node n = paths.getDocumentElement().getFirstChild(); n != null; n = n.getNextSibling()) {
                    if (n instanceof Element) {
                        Element root = (Element) n;
                        lines.add("path " + root.getTagName() + " " + root.getAttribute("path"));
                    }
                }
            }
        }
        return lines.toArray(new String[0]);
    }

    private static Document parse(File file) throws Exception {
        DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        factory.setNamespaceAware(true);
        factory.setExpandEntityReferences(false);
        factory.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
        return factory.newDocumentBuilder().parse(file);
    }
}
